// HTTP GET against a real server on 127.0.0.1, polled the way a frame loop polls it.
#include <gtest/gtest.h>

#if __has_include(<httplib.h>)
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "engine/core/Runtime.h"
#include "engine/net/HttpClient.h"

using namespace engine;

namespace {

/// A local server on a free port, answering on its own thread for the test's lifetime.
class LocalServer {
public:
    // Routes are registered before the thread starts, so the first request already finds them all.
    LocalServer() {
        server.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("2024-5-1 12:30:05", "text/plain");
        });
        server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
            // Much longer than the roughly 50 ms that the pending test polls, so the answer cannot
            // arrive during that loop.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            res.set_content("late", "text/plain");
        });
        server.Get("/exact", [](const httplib::Request&, httplib::Response& res) {
            // 65536 bytes, the largest body the client accepts; the next route sends one byte
            // more.
            res.set_content(std::string(64 * 1024, 'x'), "text/plain");
        });
        server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(64 * 1024 + 1, 'x'), "text/plain");
        });
        // No length announced: the limit must hold while the body streams in.
        server.Get("/bigchunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider("text/plain",
                                             [](size_t offset, httplib::DataSink& sink) {
                                                 // Blocks of 16 KiB are sent until 200 KiB is
                                                 // reached. Twelve make 196608 bytes, still short, so
                                                 // a thirteenth brings the full body to 212992, over
                                                 // three times the limit.
                                                 if (offset >= 200 * 1024) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 std::string block(16 * 1024, 'y');
                                                 // A false result from write, as when the client has
                                                 // hung up, ends the stream early.
                                                 return sink.write(block.data(), block.size());
                                             });
        });
        server.Get("/redirect", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/ok");
        });
        // Binding happens on the test's thread, so the port is known and Url() is usable as soon
        // as the constructor returns.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // stop() is a no-op until the accept loop runs, so wait for it (at most ~2 s).
        for (int i = 0; i < 2000 && !server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalServer() {
        // Stop comes first because it makes the accept loop return; join would otherwise wait
        // forever. The join itself is required, since destroying a running std::thread ends the
        // program.
        server.stop();
        thread.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port) + path;
    }

    httplib::Server server;
    int port = -1;
    std::thread thread;
};

/// Polls until done, at most about five seconds. Returns the number of polls made.
int PollUntilDone(HttpClient& client, const HttpRequest& r) {
    // The count bounds the wait, so a request that never finishes fails the caller's IsDone check
    // instead of hanging the test.
    int polls = 0;
    while (!r.IsDone() && polls < 5000) {
        client.Poll();
        ++polls;
        if (!r.IsDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return polls;
}

/// A port on 127.0.0.1 with nothing listening (bound once to find it, then released).
int ClosedPort() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, which getsockname then reads back. The socket never
    // listens, so a connection to that port is refused.
    addr.sin_port = 0;
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

}  // namespace

TEST(HttpClientTest, AnswersAreReadWithTheirStatus) {
    LocalServer srv;
    ASSERT_GT(srv.port, 0);
    HttpClient client;
    struct Case {
        const char* path;
        int status;
        bool succeeded;
        // Null means the body is not compared.
        const char* body;
    } cases[] = {
        {"/ok", 200, true, "2024-5-1 12:30:05"},
        {"/missing", 404, false, nullptr},
        {"/redirect", 302, false, nullptr},  // not followed: the answer is the redirect itself
        {"/exact", 200, true, nullptr},      // exactly at the size limit
    };
    for (const Case& c : cases) {
        HttpRequest r = client.Start(srv.Url(c.path));
        // Start only queues the work: even a local answer is not visible before the first Poll.
        EXPECT_FALSE(r.IsDone()) << c.path;
        PollUntilDone(client, r);
        ASSERT_TRUE(r.IsDone()) << c.path;
        EXPECT_EQ(r.Status(), c.status) << c.path;
        EXPECT_EQ(r.Succeeded(), c.succeeded) << c.path;
        // An answer with any status is no error. A 404 has an empty Error() and is told apart by
        // Succeeded() and Status().
        EXPECT_TRUE(r.Error().empty()) << c.path << ": " << r.Error();
        if (c.body) {
            EXPECT_EQ(r.Body(), c.body);
        }
    }
    EXPECT_EQ(client.pendingCount(), 0);
}

TEST(HttpClientTest, SlowAnswerStaysPendingOverManyPolls) {
    LocalServer srv;
    HttpClient client;
    HttpRequest r = client.Start(srv.Url("/slow"));
    for (int i = 0; i < 50; ++i) {
        client.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FALSE(r.IsDone());
    // Status stays 0 until the answer is complete, so 0 can be read as "no answer yet".
    EXPECT_EQ(r.Status(), 0);
    PollUntilDone(client, r);
    EXPECT_TRUE(r.Succeeded());
    EXPECT_EQ(r.Body(), "late");
}

TEST(HttpClientTest, FailuresEndTheRequestWithAnError) {
    LocalServer srv;
    HttpClient client;
    const std::string refused =
        "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/cgi-bin/cgi_svrtime";
    // Three ways to fail: no connection, an announced length over the limit, and a stream that
    // passes the limit without announcing it.
    for (const std::string& url : {refused, srv.Url("/big"), srv.Url("/bigchunked")}) {
        HttpRequest r = client.Start(url);
        PollUntilDone(client, r);
        ASSERT_TRUE(r.IsDone()) << url;
        EXPECT_FALSE(r.Succeeded()) << url;
        EXPECT_FALSE(r.Error().empty()) << url;
        // What had arrived before the limit was passed is dropped, so a caller never sees part of
        // a body.
        EXPECT_TRUE(r.Body().empty()) << url;
    }
    HttpRequest big = client.Start(srv.Url("/big"));
    PollUntilDone(client, big);
    EXPECT_NE(big.Error().find("larger than 65536"), std::string::npos) << big.Error();
}

// The scheme is checked inside Start. A refused URL gives a finished handle without any Poll and
// never enters the pending list, and the empty string takes the same path.
TEST(HttpClientTest, OnlyHttpAndHttpsUrlsAreTaken) {
    HttpClient client;
    for (const char* url :
         {"ftp://127.0.0.1/x", "file:///etc/passwd", "gopher://127.0.0.1/", "127.0.0.1/x", ""}) {
        HttpRequest r = client.Start(url);
        EXPECT_TRUE(r.IsDone()) << url;
        EXPECT_FALSE(r.Succeeded()) << url;
        EXPECT_NE(r.Error().find("only http and https"), std::string::npos) << url;
    }
    EXPECT_EQ(client.pendingCount(), 0);
}

TEST(HttpClientTest, CancelAndClientEndLeaveReadableHandles) {
    LocalServer srv;
    // Declared outside the inner block so that the handle outlives the client that made it.
    HttpRequest kept;
    {
        HttpClient client;
        HttpRequest r = client.Start(srv.Url("/slow"));
        kept = client.Start(srv.Url("/slow"));
        client.Poll();
        // Cancelling takes effect at once, with no further Poll, and leaves the other request
        // pending.
        r.Cancel();
        EXPECT_TRUE(r.IsDone());
        EXPECT_EQ(r.Error(), "cancelled");
        EXPECT_EQ(client.pendingCount(), 1);
    }
    // The client's end finished this request as cancelled. A handle that stayed open would keep a
    // caller waiting for an answer nobody can deliver.
    EXPECT_TRUE(kept.IsDone());
    EXPECT_EQ(kept.Error(), "cancelled");
}

TEST(HttpClientTest, TheModulePollsOncePerFrame) {
    LocalServer srv;
    Runtime rt;
    // The client belongs to the runtime's module, and this test never calls Poll itself; only
    // Advance can bring the answer in.
    HttpRequest r = HttpModule::Of(rt).client().Start(srv.Url("/ok"));
    for (int frame = 0; frame < 5000 && !r.IsDone(); ++frame) {
        rt.Advance(1);
        // The server answers in real time, so the loop has to wait between frames or it could use
        // up all 5000 before the reply comes.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(r.Succeeded());
}

#endif  // __has_include(<httplib.h>)
