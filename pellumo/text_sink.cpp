// File-descriptor sink.
#include "pellumo/text_sink.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pellumo {

bool CFdSink::Write(std::string_view chunk) {
    const char* p = chunk.data();
    size_t left = chunk.size();
    while (left > 0) {
        ssize_t n = ::write(m_fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            m_error = std::strerror(errno);
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

}  // namespace pellumo
