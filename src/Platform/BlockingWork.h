#pragma once

class QThreadPool;

namespace Platform {

/// The pool for work that blocks on the file system and may hang there (a network home
/// folder that stops answering, a stuck disk): loading the saved history. Every job gets a
/// thread at once, an idle one or a new one, so a hung job holds only its own thread. Qt's
/// shared pool, kept to two threads for drawing and the dashboard's statistics, never
/// waits behind one. Unlike that pool it is not waited for when the application ends.
QThreadPool& blockingWorkPool();

} // namespace Platform
