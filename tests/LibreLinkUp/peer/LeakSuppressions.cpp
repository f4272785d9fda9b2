// OpenSSL keeps an error queue per thread and frees it as the thread ends. Qt runs HTTPS in
// a network thread of its own, and when a test process exits while that thread is still
// ending, LeakSanitizer reports the queue (only libcrypto frames, at random). Nothing of ours
// allocates through libcrypto directly, so its allocations are left out of the leak report
// of this test program.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libcrypto.so\n";
}
