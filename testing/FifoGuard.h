#pragma once
// A guard for tests that must not wait on a FIFO.

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace TestSupport {

// Ends waits on a FIFO: until stopped, every few seconds opens the FIFO for
// reading and writing, which lets a blocked open of either end return.
// A test that would hang in open() then goes on, and stop() tells it.
class FifoGuard {
public:
    explicit FifoGuard(const QString& fifo)
    {
        if (fifo.isEmpty())
            return;
        m_thread = std::thread([this, name = QFile::encodeName(fifo)] {
            std::unique_lock lock(m_mutex);
            while (!m_stopped.wait_for(lock, std::chrono::seconds(3), [this] { return m_stop; })) {
                m_fired = true;
                const int fd = ::open(name.constData(), O_RDWR | O_NONBLOCK);
                // Both ends stay open a while, so that a blocked reader or writer returns.
                lock.unlock();
                std::this_thread::sleep_for(std::chrono::seconds(1));
                if (fd >= 0)
                    ::close(fd);
                lock.lock();
            }
        });
    }
    ~FifoGuard() { stop(); }
    // Stops the guard; true when it had to end a wait.
    bool stop()
    {
        if (m_thread.joinable()) {
            {
                std::lock_guard lock(m_mutex);
                m_stop = true;
            }
            m_stopped.notify_all();
            m_thread.join();
        }
        return m_fired;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_stopped;
    bool m_stop = false;
    std::atomic<bool> m_fired = false;
    std::thread m_thread;
};

}  // namespace TestSupport
