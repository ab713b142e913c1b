// Writing a file so that a crash, a full disk or a planted link never leaves a
// part of it under its real name: a fresh temporary file in the same folder,
// written whole, flushed, then renamed (or linked) into place.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

namespace common {

// A file under construction. The temporary file is made with O_EXCL, so a link
// planted under any name is never written through; it is removed on every
// path that does not commit it.
class CAtomicFile {
public:
    explicit CAtomicFile(std::string target);
    ~CAtomicFile();
    CAtomicFile(const CAtomicFile&) = delete;
    CAtomicFile& operator=(const CAtomicFile&) = delete;

    // Creates the temporary file. It takes the mode and (for root) the owner of
    // the file it will replace, else `newMode` less the umask.
    bool Open(mode_t newMode = 0666);
    bool Write(std::string_view bytes);
    int Fd() const { return m_fd; }

    // Flushes the file and renames it over the target (a link in the target's
    // place is replaced, not followed), then syncs the folder.
    bool Commit();
    enum class NewResult { Written, Kept, Failed };
    // Flushes the file and links it under the target's name only when no file
    // has that name: an existing file always wins.
    NewResult CommitNew();

    // What went wrong, as "cannot … : reason".
    const std::string& Error() const { return m_error; }
    // errno of the failed step (0 when none).
    int ErrorNumber() const { return m_errno; }

private:
    bool Flush();
    bool Fail(const std::string& what);
    void Discard();

    std::string m_target;
    std::string m_folder;
    std::string m_temp;
    int m_fd = -1;
    std::string m_error;
    int m_errno = 0;
};

// Replaces path's contents with `contents` through a CAtomicFile. On failure the
// old file is untouched, no temporary file is left, and `error` (if given) says why.
bool ReplaceFileContents(const std::string& path, std::string_view contents,
                         std::string* error = nullptr);

}  // namespace common
