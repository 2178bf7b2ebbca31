/*
 * Runs file writes on one worker thread, started by the first Write. Callers queue jobs under the
 * mutex and signal m_changed. The worker takes jobs in order and runs format, write and done with
 * the lock released, setting m_busy meanwhile so that Flush and Cancel can wait for the job in
 * flight. The destructor sets m_stopping; the worker empties the queue and then returns.
 */
#include "BackgroundWriter.h"

#include <algorithm>
#include <utility>

namespace Zorva
{
    BackgroundWriter::~BackgroundWriter()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    void BackgroundWriter::SetWriteFunction(WriteFunction write)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_write = std::move(write);
    }

    void BackgroundWriter::Write(const std::string& path, Format format, Done done)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // A queued job for the same path is dropped first, so two saves of one file made
            // before the worker reaches them write only the newer one.
            m_jobs.erase(std::remove_if(m_jobs.begin(), m_jobs.end(), [&](const Job& job) { return job.path == path; }),
                         m_jobs.end());
            m_jobs.push_back(Job{path, std::move(format), std::move(done)});
            if (!m_thread.joinable())
                m_thread = std::thread(&BackgroundWriter::Run, this);
        }
        m_changed.notify_all();
    }

    void BackgroundWriter::Flush()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // Both conditions are needed: an empty queue alone would return while the last job is
        // still being written.
        m_changed.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
    }

    void BackgroundWriter::Cancel(const std::string& path)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_jobs.erase(std::remove_if(m_jobs.begin(), m_jobs.end(), [&](const Job& job) { return job.path == path; }),
                     m_jobs.end());
        // This waits for any job in flight, whatever its path.
        m_changed.wait(lock, [this] { return !m_busy; });
    }

    void BackgroundWriter::Run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;)
        {
            m_changed.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
            if (m_jobs.empty())
                return; // stopping, and everything written
            Job job = std::move(m_jobs.front());
            m_jobs.pop_front();
            // The write function is copied under the lock, so a SetWriteFunction call during a
            // write does not affect the call already running.
            const WriteFunction write = m_write;
            m_busy = true;
            lock.unlock();

            std::string why;
            const std::string bytes = job.format();
            const FileWrite result = write(job.path, bytes, &why);
            if (job.done)
                job.done(result, why);

            lock.lock();
            m_busy = false;
            m_changed.notify_all();
        }
    }
}
