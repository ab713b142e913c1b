// Background writing of a result text to a file.
#include "pellumo/listing_file_job.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "pellumo/text_sink.h"

namespace pellumo {
namespace {

class CCountingSink : public ITextSink {
public:
    CCountingSink(int fd, const std::atomic<bool>& cancel, std::atomic<uint64_t>& written)
        : m_file(fd), m_cancel(cancel), m_written(written) {}
    bool Write(std::string_view chunk) override {
        if (m_cancel) return false;
        if (!m_file.Write(chunk)) return false;
        m_written += chunk.size();
        return true;
    }
    const std::string& ErrorText() const { return m_file.ErrorText(); }

private:
    CFdSink m_file;
    const std::atomic<bool>& m_cancel;
    std::atomic<uint64_t>& m_written;
};

}  // namespace

CListingFileJob::CListingFileJob(const CTicketInput& ticket, std::string path)
    : m_evaluation(ticket), m_path(std::move(path)) {}

CListingFileJob::~CListingFileJob() {
    m_cancel = true;
    if (m_thread.joinable()) m_thread.join();
}

bool CListingFileJob::Start() {
    m_sidePath = m_path + "." + std::to_string(::getpid()) + ".part";
    m_fd = ::open(m_sidePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        m_error = std::strerror(errno);
        m_done = true;
        return false;
    }
    m_thread = std::thread([this] { Run(); });
    return true;
}

void CListingFileJob::Run() {
    CCountingSink sink(m_fd, m_cancel, m_written);
    bool ok = m_evaluation.WriteResult(sink);
    // A cancel that comes after the last chunk no longer stops the job.
    bool cancelled = !ok && m_cancel;
    if (!ok && !cancelled) m_error = sink.ErrorText();
    if (::close(m_fd) != 0 && ok) {
        ok = false;
        m_error = std::strerror(errno);
    }
    m_fd = -1;
    if (ok && std::rename(m_sidePath.c_str(), m_path.c_str()) != 0) {
        ok = false;
        m_error = std::strerror(errno);
    }
    if (!ok) ::unlink(m_sidePath.c_str());
    m_succeeded = ok;
    m_cancelled = cancelled;
    m_done = true;
}

}  // namespace pellumo
