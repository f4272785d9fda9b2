#pragma once

struct itimerspec;

namespace Platform {

/// The call that sets the wall-clock timers' kernel timer (timerfd_settime). A test puts in
/// one that answers as the kernel does after the wall clock was set; nullptr restores the
/// real one.
using KernelTimerSetter = int (*)(int fd, int flags, const itimerspec* value, itimerspec* old);
void setKernelTimerSetterForTesting(KernelTimerSetter setter);

} // namespace Platform
