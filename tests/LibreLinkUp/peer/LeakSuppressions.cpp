// OpenSSL keeps an error queue per thread and frees it from the thread's exit handlers. Qt
// runs HTTPS in a network thread of its own; destroying the network access manager waits
// for that thread to finish its work, but not for its exit handlers, so a test process that
// ends right afterwards can be scanned by LeakSanitizer before they ran (only libcrypto
// frames are reported, and only when timing allows). Nothing of ours
// allocates through libcrypto directly, so its allocations are left out of the leak report
// of this test program.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libcrypto.so\n";
}
