// A small HTTP/1.1 server for tests, on 127.0.0.1 with a port of the system's
// choosing: serves the files of a folder and, per path, answers with the faults
// a real draw site can show (error status, body cut short, stall, redirect),
// or with whatever a handler makes of the request (headers, cookies, gzip).
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// One request as the server read it: header names in lower case.
struct HttpRequest {
    std::string method;
    std::string target;  // path and query, as sent
    std::string path;    // without the query
    std::string query;
    std::map<std::string, std::string> headers;
    std::string Header(const std::string& lowerName) const;
    // The query's value of name ("" when missing).
    std::string Param(const std::string& name) const;
};

// What a handler answers: status, extra header lines ("Name: value\r\n"),
// body, and the content type.
struct HttpResponse {
    int status = 200;
    std::string headers;
    std::string body;
    std::string contentType = "text/plain";
};

// How the server answers one path.
struct HttpRoute {
    enum class Kind { Status, CutShort, Stall, Redirect, Slow, Handler };
    Kind kind = Kind::Status;
    int status = 200;
    std::string body;
    std::string location;       // Redirect
    size_t declaredLength = 0;  // CutShort: Content-Length, larger than the body
    int pauseMs = 0;            // Slow: pause between the two halves of the body
    std::function<HttpResponse(const HttpRequest&)> handler;  // Handler

    static HttpRoute Status(int status, std::string body);
    // Announces declaredLength bytes, sends body, then closes the connection.
    static HttpRoute CutShort(std::string body, size_t declaredLength);
    // Reads the request and sends nothing until the server stops.
    static HttpRoute Stall();
    static HttpRoute Redirect(std::string location, int status = 302);
    static HttpRoute Slow(std::string body, int pauseMs);
    static HttpRoute Handler(std::function<HttpResponse(const HttpRequest&)> handler);
};

// The bytes compressed in the gzip format (for answers with Content-Encoding: gzip).
std::string Gzip(const std::string& bytes);

class CHttpTestServer {
public:
    // Serves the files below root (none when empty); other paths give 404.
    explicit CHttpTestServer(std::string root = "");
    ~CHttpTestServer();
    CHttpTestServer(const CHttpTestServer&) = delete;
    CHttpTestServer& operator=(const CHttpTestServer&) = delete;

    int Port() const { return m_port; }
    // "http://127.0.0.1:PORT" followed by path.
    std::string Url(const std::string& path = "/") const;
    // A route for a path with its query ("/f?a=1"), or for a path whatever its
    // query; the first wins.
    void SetRoute(const std::string& path, HttpRoute route);
    // The paths (with their queries) of the requests received so far, in their order.
    std::vector<std::string> Requests() const;
    // The same requests whole, headers included.
    std::vector<HttpRequest> RequestLog() const;

    // A port on 127.0.0.1 where nobody listens: connections are refused.
    static int UnusedPort();

private:
    void AcceptLoop();
    void Serve(int fd);
    void Answer(int fd, const HttpRequest& request);
    bool SendAll(int fd, const std::string& bytes);
    void WaitMs(int ms);

    std::string m_root;
    int m_listenFd = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::condition_variable m_stopped;
    std::map<std::string, HttpRoute> m_routes;
    std::vector<HttpRequest> m_requests;
    std::vector<std::thread> m_workers;
    std::thread m_acceptThread;
};

}  // namespace testsupport
