#include "LibreLinkUp/Credentials/SerialQueue.h"

namespace LibreLinkUp {

SerialQueue::SerialQueue(const QString& label)
    : label_(label)
    , worker_(new QObject)
{
    thread_.setObjectName(label);
    worker_->moveToThread(&thread_);
    thread_.start();
}

SerialQueue::~SerialQueue()
{
    // Queued after every job, so those still run; the thread then ends.
    QThread* thread = &thread_;
    QMetaObject::invokeMethod(worker_, [thread] { thread->quit(); }, Qt::QueuedConnection);
    thread_.wait();
    delete worker_;
}

void SerialQueue::post(std::function<void()> job)
{
    QMetaObject::invokeMethod(worker_, std::move(job), Qt::QueuedConnection);
}

} // namespace LibreLinkUp
