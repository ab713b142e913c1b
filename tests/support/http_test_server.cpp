// The test HTTP server: one thread accepts, one thread per connection answers
// and closes. Stalls and pauses wake up when the server stops, so a test never
// waits on a connection the client has given up.
#include "support/http_test_server.h"

#include <arpa/inet.h>
#include <ctype.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace testsupport {

HttpRoute HttpRoute::Status(int status, std::string body) {
    HttpRoute r;
    r.kind = Kind::Status;
    r.status = status;
    r.body = std::move(body);
    return r;
}

// Answer announces declaredLength in Content-Length but sends only body, and Serve then closes the
// socket. The client therefore sees the connection end early.
HttpRoute HttpRoute::CutShort(std::string body, size_t declaredLength) {
    HttpRoute r;
    r.kind = Kind::CutShort;
    r.body = std::move(body);
    r.declaredLength = declaredLength;
    return r;
}

// Answer sends no headers for this kind and waits until the destructor sets m_stop.
HttpRoute HttpRoute::Stall() {
    HttpRoute r;
    r.kind = Kind::Stall;
    return r;
}

// The answer carries a zero Content-Length and a Location line.
HttpRoute HttpRoute::Redirect(std::string location, int status) {
    HttpRoute r;
    r.kind = Kind::Redirect;
    r.status = status;
    r.location = std::move(location);
    return r;
}

// Answer sends the headers and the first half of body, pauses pauseMs, then sends the rest.
HttpRoute HttpRoute::Slow(std::string body, int pauseMs) {
    HttpRoute r;
    r.kind = Kind::Slow;
    r.body = std::move(body);
    r.pauseMs = pauseMs;
    return r;
}

HttpRoute HttpRoute::Handler(std::function<HttpResponse(const HttpRequest&)> handler) {
    HttpRoute r;
    r.kind = Kind::Handler;
    r.handler = std::move(handler);
    return r;
}

// The lookup is exact and Serve stores names in lower case, so a mixed-case name never matches.
std::string HttpRequest::Header(const std::string& lowerName) const {
    auto it = headers.find(lowerName);
    return it == headers.end() ? "" : it->second;
}

// Splits the query on '&' and compares each key before '='; the first match wins. Values are not
// percent-decoded. A bare "a" without '=' returns "", the same as a missing key. For example, with
// "gameNo=85&pageNo=2", Param("pageNo") gives "2".
std::string HttpRequest::Param(const std::string& name) const {
    std::istringstream in(query);
    for (std::string pair; std::getline(in, pair, '&');) {
        const size_t eq = pair.find('=');
        if (pair.substr(0, eq) == name) return eq == std::string::npos ? "" : pair.substr(eq + 1);
    }
    return "";
}

// The buffer is deflateBound plus spare bytes, so a single Z_FINISH call can write the whole
// stream. total_out then trims the buffer to the bytes actually produced.
std::string Gzip(const std::string& bytes) {
    z_stream z{};
    // 15 + 16: a gzip header and trailer around the deflate stream.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    std::string out(deflateBound(&z, bytes.size()) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

namespace {

// Unlisted codes get a generic phrase; clients that read only the number are unaffected.
const char* Reason(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        default:
            return "Status";
    }
}

// extra must end in "\r\n" because it goes straight before the Connection line. Head(404, 40)
// gives "HTTP/1.1 404 Not Found", Content-Type text/plain, Content-Length 40, Connection: close
// and a blank line.
std::string Head(int status, size_t length, const std::string& extra = "",
                 const std::string& contentType = "text/plain") {
    std::ostringstream s;
    s << "HTTP/1.1 " << status << " " << Reason(status) << "\r\n"
      << "Content-Type: " << contentType << "\r\n"
      << "Content-Length: " << length << "\r\n"
      << extra << "Connection: close\r\n\r\n";
    return s.str();
}

// Port 0 lets the kernel choose a free port, and getsockname reads it back into port. The socket
// is closed before throwing if bind or listen fails.
int ListenOnLoopback(int& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("socket failed");
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, 16) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return fd;
}

}  // namespace

// The socket listens before the thread starts, so Port and Url are valid at once, and early
// connections wait in the backlog.
CHttpTestServer::CHttpTestServer(std::string root) : m_root(std::move(root)) {
    m_listenFd = ListenOnLoopback(m_port);
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

// m_stop is set under m_mutex before the notify, so a worker in WaitMs, which checks m_stop under
// the same mutex, cannot miss the wakeup. The accept thread is joined first, so m_workers no
// longer grows while the workers are joined.
CHttpTestServer::~CHttpTestServer() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_stopped.notify_all();
    if (m_acceptThread.joinable()) m_acceptThread.join();
    for (std::thread& worker : m_workers) worker.join();
    ::close(m_listenFd);
}

std::string CHttpTestServer::Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(m_port) + path;
}

// Replaces any route already set for path. Answer copies the route per request, so a change
// applies only to requests answered afterwards.
void CHttpTestServer::SetRoute(const std::string& path, HttpRoute route) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_routes[path] = std::move(route);
}

// The log is copied under the lock because worker threads append to it.
std::vector<std::string> CHttpTestServer::Requests() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<std::string> targets;
    for (const HttpRequest& request : m_requests) targets.push_back(request.target);
    return targets;
}

std::vector<HttpRequest> CHttpTestServer::RequestLog() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

// The socket is closed right after the kernel assigns the port, so nothing listens there
// afterwards.
int CHttpTestServer::UnusedPort() {
    int port = 0;
    int fd = ListenOnLoopback(port);
    ::close(fd);
    return port;
}

// The 50 ms poll timeout makes the loop recheck m_stop at least that often. Failed accepts are
// skipped. Each connection gets its own worker thread, added under m_mutex.
void CHttpTestServer::AcceptLoop() {
    while (!m_stop) {
        pollfd p{m_listenFd, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_workers.emplace_back([this, fd] { Serve(fd); });
    }
}

// The 2-second receive timeout ends a client that never finishes its headers. Reading stops at the
// blank line, or at 64 KiB, and any request body is never read.
void CHttpTestServer::Serve(int fd) {
    timeval timeout{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string request;
    char buffer[4096];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        request.append(buffer, static_cast<size_t>(n));
    }
    std::istringstream lines(request.substr(0, request.find("\r\n\r\n")));
    std::string first;
    std::getline(lines, first);
    HttpRequest parsed;
    std::istringstream(first) >> parsed.method >> parsed.target;
    // Header names are lower-cased and leading spaces are trimmed from values. A repeated header
    // keeps its last value, and lines without a colon are skipped.
    for (std::string header; std::getline(lines, header);) {
        if (!header.empty() && header.back() == '\r') header.pop_back();
        const size_t colon = header.find(':');
        if (colon == std::string::npos) continue;
        std::string name = header.substr(0, colon);
        for (char& c : name) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
        std::string value = header.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        parsed.headers[name] = value;
    }
    // Without '?', substr(0, npos) keeps the whole target as the path and the query stays empty.
    const size_t question = parsed.target.find('?');
    parsed.path = parsed.target.substr(0, question);
    if (question != std::string::npos) parsed.query = parsed.target.substr(question + 1);
    // A connection that sent nothing usable has an empty target: it is neither logged nor
    // answered, only closed.
    if (!parsed.target.empty()) {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_requests.push_back(parsed);
        }
        Answer(fd, parsed);
    }
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
}

// The exact target is tried first, then the path without its query. The route is copied out so the
// handler, pauses and stalls run without holding m_mutex, which WaitMs and the other threads need.
void CHttpTestServer::Answer(int fd, const HttpRequest& request) {
    const std::string& path = request.target;
    HttpRoute route;
    bool routed = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_routes.find(path);
        if (it == m_routes.end()) it = m_routes.find(request.path);
        if (it != m_routes.end()) {
            route = it->second;
            routed = true;
        }
    }
    if (!routed) {
        std::string body;
        bool found = false;
        // The whole target is appended to m_root, so root "/tmp/site" and "/a.txt" read
        // "/tmp/site/a.txt". A target containing ".." is answered with 404.
        if (!m_root.empty() && path.find("..") == std::string::npos) {
            std::ifstream in(m_root + path, std::ios::binary);
            if (in) {
                std::ostringstream s;
                s << in.rdbuf();
                body = s.str();
                found = true;
            }
        }
        route = found ? HttpRoute::Status(200, body)
                      : HttpRoute::Status(404, "<html><body>404 Not Found</body></html>\r\n");
    }
    switch (route.kind) {
        case HttpRoute::Kind::Status:
            SendAll(fd, Head(route.status, route.body.size()) + route.body);
            break;
        case HttpRoute::Kind::CutShort:
            SendAll(fd, Head(200, route.declaredLength) + route.body);
            break;
        case HttpRoute::Kind::Stall:
            // This returns only when the server stops; Serve then closes the socket.
            WaitMs(-1);
            break;
        case HttpRoute::Kind::Redirect:
            SendAll(fd, Head(route.status, 0, "Location: " + route.location + "\r\n"));
            break;
        case HttpRoute::Kind::Handler: {
            const HttpResponse response = route.handler(request);
            SendAll(fd, Head(response.status, response.body.size(), response.headers,
                             response.contentType) +
                            response.body);
            break;
        }
        case HttpRoute::Kind::Slow: {
            size_t half = route.body.size() / 2;
            // If the first part cannot be sent, the pause is skipped. For an 11-byte body, 5 bytes
            // go first and 6 after the pause.
            if (!SendAll(fd, Head(200, route.body.size()) + route.body.substr(0, half))) break;
            WaitMs(route.pauseMs);
            SendAll(fd, route.body.substr(half));
            break;
        }
    }
}

// The loop resends after partial sends. MSG_NOSIGNAL turns a write to a closed peer into an error
// return instead of SIGPIPE. Returns false on the first error or zero-byte send.
bool CHttpTestServer::SendAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// Waits ms milliseconds (for ever when negative) or until the server stops.
void CHttpTestServer::WaitMs(int ms) {
    // The wait releases m_mutex while it sleeps, and the predicate is rechecked on every wakeup,
    // so spurious wakeups wait again. A timed wait also returns early once m_stop is set.
    std::unique_lock<std::mutex> lock(m_mutex);
    if (ms < 0)
        m_stopped.wait(lock, [this] { return m_stop.load(); });
    else
        m_stopped.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_stop.load(); });
}

}  // namespace testsupport
