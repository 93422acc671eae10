#pragma once
// Work that may take long (a folder of many files, a large file) done on a
// worker thread of the viewer's own, its result handed back on the GUI thread.
// The caller may wait a moment for it: most folders and files are done well
// within that, and then show at once, as if read in place.

#include <QObject>
#include <QPointer>
#include <QRunnable>
#include <QThreadPool>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

template <typename Result>
class BackgroundJob {
public:
    // Starts work on the pool; `done` runs on the receiver's thread with the result,
    // unless the job was taken by wait() or dropped, or the receiver is gone.
    static std::shared_ptr<BackgroundJob> start(QThreadPool& pool, QObject* receiver, std::function<Result()> work,
                                                std::function<void(Result)> done)
    {
        auto job = std::shared_ptr<BackgroundJob>(new BackgroundJob);
        QPointer<QObject> guard(receiver);
        pool.start([job, guard, work = std::move(work), done = std::move(done)] {
            Result result = work();
            {
                std::lock_guard lock(job->m_mutex);
                job->m_result = std::move(result);
            }
            job->m_finished.notify_all();
            if (!guard)
                return;
            QMetaObject::invokeMethod(
                guard.data(),
                [job, done] {
                    std::optional<Result> taken;
                    {
                        std::lock_guard lock(job->m_mutex);
                        if (job->m_taken)
                            return;
                        job->m_taken = true;
                        taken = std::move(job->m_result);
                    }
                    if (taken)
                        done(std::move(*taken));
                },
                Qt::QueuedConnection);
        });
        return job;
    }

    // The result when the work ends within `timeout`; it is then the caller's, and
    // `done` is not run for it.
    std::optional<Result> wait(std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_mutex);
        if (!m_finished.wait_for(lock, timeout, [this] { return m_result.has_value() || m_taken; }) || m_taken)
            return std::nullopt;
        m_taken = true;
        return std::exchange(m_result, std::nullopt);
    }

    // The result will not be wanted (a newer job took the job's place).
    void drop()
    {
        std::lock_guard lock(m_mutex);
        m_taken = true;
        m_result.reset();
    }

private:
    BackgroundJob() = default;

    std::mutex m_mutex;
    std::condition_variable m_finished;
    std::optional<Result> m_result;
    bool m_taken = false;
};
