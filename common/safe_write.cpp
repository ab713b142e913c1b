// The one way files are replaced: temporary file, write all, fsync, rename,
// sync of the folder.
#include "common/safe_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace common {

CAtomicFile::CAtomicFile(std::string target) : m_target(std::move(target)) {
    const size_t slash = m_target.rfind('/');
    m_folder = slash == std::string::npos ? "." : m_target.substr(0, slash == 0 ? 1 : slash);
    const std::string name = slash == std::string::npos ? m_target : m_target.substr(slash + 1);
    m_temp = (slash == std::string::npos ? std::string() : m_target.substr(0, slash + 1)) + "." +
             name + ".XXXXXX";
}

CAtomicFile::~CAtomicFile() { Discard(); }

void CAtomicFile::Discard() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (!m_temp.empty() && m_temp.find("XXXXXX") == std::string::npos) ::unlink(m_temp.c_str());
    m_temp.clear();
}

bool CAtomicFile::Fail(const std::string& what) {
    m_errno = errno;
    m_error = what + ": " + std::strerror(m_errno);
    Discard();
    return false;
}

bool CAtomicFile::Open(mode_t newMode) {
    m_fd = ::mkstemp(m_temp.data());
    if (m_fd < 0) {
        m_temp.clear();
        return Fail("cannot create a file in " + m_folder);
    }
    ::fcntl(m_fd, F_SETFD, FD_CLOEXEC);
    // The new file looks like the one it replaces; only root can give it back
    // to its owner (others own what they write anyway), and a file system
    // without owners is no reason to fail.
    struct stat original {};
    if (::stat(m_target.c_str(), &original) == 0 && S_ISREG(original.st_mode)) {
        if (::fchmod(m_fd, original.st_mode & 07777) != 0) return Fail("cannot write the file");
        if (::geteuid() == 0 && (original.st_uid != 0 || original.st_gid != 0))
            (void)!::fchown(m_fd, original.st_uid, original.st_gid);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::fchmod(m_fd, newMode & ~mask) != 0) return Fail("cannot write the file");
    }
    return true;
}

bool CAtomicFile::Write(std::string_view bytes) {
    if (m_fd < 0) return false;
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(m_fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return Fail("cannot write the file");
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool CAtomicFile::Flush() {
    if (m_fd < 0) return false;
    if (::fsync(m_fd) != 0) return Fail("cannot write the file");
    const int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0) return Fail("cannot write the file");
    return true;
}

bool CAtomicFile::Commit() {
    if (!Flush()) return false;
    if (::rename(m_temp.c_str(), m_target.c_str()) != 0) return Fail("cannot replace " + m_target);
    m_temp.clear();
    // The rename is made lasting by a sync of the folder; a folder that cannot
    // be opened for it does not undo a write that has happened.
    const int dir = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

CAtomicFile::NewResult CAtomicFile::CommitNew() {
    if (!Flush()) return NewResult::Failed;
    NewResult result = NewResult::Written;
    if (::link(m_temp.c_str(), m_target.c_str()) != 0) {
        if (errno == EEXIST) {
            result = NewResult::Kept;
        } else {
            Fail("cannot create " + m_target);
            return NewResult::Failed;
        }
    }
    const int saved = errno;
    Discard();
    errno = saved;
    if (result == NewResult::Written) {
        const int dir = ::open(m_folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir >= 0) {
            ::fsync(dir);
            ::close(dir);
        }
    }
    return result;
}

bool ReplaceFileContents(const std::string& path, std::string_view contents, std::string* error) {
    CAtomicFile file(path);
    const bool ok = file.Open() && file.Write(contents) && file.Commit();
    if (!ok && error) *error = file.Error();
    return ok;
}

}  // namespace common
