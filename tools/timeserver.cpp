// timeserver: a local time host for play and tests. Answers GET /cgi-bin/cgi_svrtime with
// "year-month-day hour:minute:second", the machine's local time or a fixed time.
//
//   timeserver [--port N] [--fixed "2019-03-07 14:05:09"] [--port-file FILE]
//
// Listens on 127.0.0.1 only. Prints "timeserver: http://127.0.0.1:PORT" once it listens
// (--port 0, the default, picks a free port; --port-file also writes the port there).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include <CLI/CLI.hpp>

// A plain socket server: the tools link only to the game's core library, and the system's
// cpp-httplib is a compiled library rather than a header.
namespace {

volatile std::sig_atomic_t g_stop = 0;

void Stop(int) {
    g_stop = 1;
}

std::string LocalTimeText() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    return buf;
}

/// "Y-M-D h:m:s" with numbers in range; leading zeros optional.
bool ValidTimeText(const std::string& s) {
    int y, mo, d, h, mi, sec;
    char tail;
    if (std::sscanf(s.c_str(), "%d-%d-%d %d:%d:%d%c", &y, &mo, &d, &h, &mi, &sec, &tail) != 6)
        return false;
    return y >= 0 && mo >= 1 && mo <= 12 && d >= 1 && d <= 31 && h >= 0 && h <= 23 && mi >= 0 &&
           mi <= 59 && sec >= 0 && sec <= 60;
}

void SendAll(int fd, const std::string& data) {
    size_t sent = 0;
    while (sent < data.size()) {
        const ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return;
        sent += static_cast<size_t>(n);
    }
}

std::string Response(int status, const char* reason, const std::string& body) {
    return "HTTP/1.1 " + std::to_string(status) + " " + reason +
           "\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

/// Reads one request head (bounded) and answers it; one request per connection.
void Serve(int fd, const std::string& fixed) {
    timeval tv{2, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    std::string head;
    char buf[1024];
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 16 * 1024) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        head.append(buf, static_cast<size_t>(n));
    }
    const size_t lineEnd = head.find("\r\n");
    const std::string line = head.substr(0, lineEnd == std::string::npos ? 0 : lineEnd);
    std::string method, target;
    const size_t sp1 = line.find(' ');
    const size_t sp2 = sp1 == std::string::npos ? std::string::npos : line.find(' ', sp1 + 1);
    if (sp2 != std::string::npos) {
        method = line.substr(0, sp1);
        target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    }
    const size_t query = target.find('?');
    if (query != std::string::npos) target.resize(query);
    if (method.empty())
        SendAll(fd, Response(400, "Bad Request", "bad request\n"));
    else if (target != "/cgi-bin/cgi_svrtime")
        SendAll(fd, Response(404, "Not Found", "not found\n"));
    else if (method != "GET")
        SendAll(fd, Response(405, "Method Not Allowed", "GET only\n"));
    else
        SendAll(fd, Response(200, "OK", fixed.empty() ? LocalTimeText() : fixed));
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"A local network time host for Ballstream.", "timeserver"};
    int port = 0;
    std::string fixed;
    std::string portFile;
    cli.add_option("--port", port, "Port on 127.0.0.1 (0 = a free one)")
        ->check(CLI::Range(0, 65535));
    cli.add_option("--fixed", fixed, "Always answer this time, \"YYYY-MM-DD HH:MM:SS\"")
        ->check(CLI::Validator(
            [](std::string& s) {
                return ValidTimeText(s) ? std::string()
                                        : std::string("expected \"YYYY-MM-DD HH:MM:SS\"");
            },
            "TIME"));
    cli.add_option("--port-file", portFile, "Write the port to this file once listening");
    CLI11_PARSE(cli, argc, argv);

    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener, 16) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        std::fprintf(stderr, "timeserver: cannot listen on 127.0.0.1:%d: %s\n", port,
                     std::strerror(errno));
        return 1;
    }
    const int bound = ntohs(addr.sin_port);
    if (!portFile.empty()) {
        // Written whole under a temporary name, so a reader never sees half a number.
        const std::string tmp = portFile + ".tmp";
        { std::ofstream(tmp) << bound << '\n'; }
        std::rename(tmp.c_str(), portFile.c_str());
    }
    std::printf("timeserver: http://127.0.0.1:%d\n", bound);
    std::fflush(stdout);
    struct sigaction sa {};
    sa.sa_handler = Stop;  // no SA_RESTART: accept() returns and the loop ends
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    while (!g_stop) {
        const int fd = ::accept(listener, nullptr, nullptr);
        if (fd < 0) {
            if (errno == EINTR) continue;
            break;
        }
        Serve(fd, fixed);
        ::close(fd);
    }
    ::close(listener);
    return 0;
}
