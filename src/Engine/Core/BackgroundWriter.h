#pragma once

#include "FileWrite.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace Zorva
{
    // Writes files on a thread of its own, so that formatting, writing, syncing and renaming a save
    // never holds up a frame. Jobs are written in the order given, each atomically; a job still
    // waiting is replaced by a newer one for the same file, as only the last save counts.
    class BackgroundWriter
    {
    public:
        using WriteFunction = std::function<FileWrite(const std::string& path, std::string_view bytes, std::string* pWhy)>;
        // Makes the file's bytes, on the writer's thread.
        using Format = std::function<std::string()>;
        // Hears how it went, on the writer's thread.
        using Done = std::function<void(FileWrite result, const std::string& why)>;

        BackgroundWriter() = default;
        // Writes what still waits, then stops.
        ~BackgroundWriter();
        BackgroundWriter(const BackgroundWriter&) = delete;
        BackgroundWriter& operator=(const BackgroundWriter&) = delete;

        // How files are written (tests slow it down); WriteFileAtomically unless set.
        void SetWriteFunction(WriteFunction write);
        void Write(const std::string& path, Format format, Done done);
        // Returns once every job given so far is written or has failed.
        void Flush();
        // Drops the jobs for `path` still waiting and waits for the one being written.
        void Cancel(const std::string& path);

    private:
        struct Job
        {
            std::string path;
            Format format;
            Done done;
        };

        void Run();

        std::mutex m_mutex;
        std::condition_variable m_changed;
        WriteFunction m_write = WriteFileAtomically;
        std::deque<Job> m_jobs;
        bool m_busy = false;
        bool m_stopping = false;
        std::thread m_thread; // started with the first job
    };
}
