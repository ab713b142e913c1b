// Where a result text goes chunk by chunk, so that a listing of millions of
// bets never has to stand whole in memory.
#pragma once

#include <string>
#include <string_view>

namespace pellumo {

class ITextSink {
public:
    virtual ~ITextSink() = default;
    // Takes the next chunk of text. Returning false stops the writer (a failed
    // write or a cancelled job); nothing more is offered after that.
    virtual bool Write(std::string_view chunk) = 0;
};

// Collects everything in one string, for results small enough to show.
class CStringSink : public ITextSink {
public:
    bool Write(std::string_view chunk) override {
        m_text.append(chunk);
        return true;
    }
    const std::string& Text() const { return m_text; }
    std::string Take() { return std::move(m_text); }

private:
    std::string m_text;
};

// Writes to an open file descriptor, retrying short writes; keeps errno's text
// of the first failure.
class CFdSink : public ITextSink {
public:
    explicit CFdSink(int fd) : m_fd(fd) {}
    bool Write(std::string_view chunk) override;
    const std::string& ErrorText() const { return m_error; }

private:
    int m_fd;
    std::string m_error;
};

}  // namespace pellumo
