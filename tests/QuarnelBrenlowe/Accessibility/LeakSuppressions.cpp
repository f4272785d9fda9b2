// libatspi keeps its connection to the AT-SPI bus, the desktop object and the accessibles it
// handed out in process-wide caches that live until the process ends (atspi_exit does not
// free them all); this program reads through it for its whole run, so what it holds at the
// end is reported although nothing of ours leaks. Only allocations made inside libatspi are
// left out.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libatspi.so\n";
}
