// Allocations that LeakSanitizer reports in this test program although nothing of ours
// leaks them. Each entry names exactly the frames concerned; nothing we call ourselves is
// left out wholesale.
//
// libcrypto: OpenSSL keeps an error queue per thread and frees it from the thread's exit
// handlers. Qt runs HTTPS in a network thread of its own; destroying the network access
// manager waits for that thread to finish its work, but not for its exit handlers, so a
// test process that ends right afterwards can be scanned by LeakSanitizer before they ran
// (only libcrypto frames are reported, and only when timing allows). Nothing of ours
// allocates through libcrypto directly.
//
// secret_item_new_for_dbus_path_sync: libsecret makes a GDBusProxy for each item it looks
// up; GLib keeps 8 bytes of it (the proxy's pending-call bookkeeping) until its D-Bus worker
// thread has handled the last signal for that proxy. Under load the keyring tests can end
// before that thread gets to it, and LeakSanitizer then reports those 8 bytes under this
// libsecret function. The item itself is released by the store (g_object_unref); only the
// allocation reached from this call is left out.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libcrypto.so\n"
           "leak:secret_item_new_for_dbus_path_sync\n";
}
