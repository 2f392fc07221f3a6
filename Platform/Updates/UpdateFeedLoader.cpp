/*
 * Gets the feed's text from a file or from an HTTP server on the loopback interface.
 * loadUpdateFeed tries the address as a file URL, then as a local http URL, and refuses what is
 * neither. For http, localHTTPAddress takes the address apart, connectLocally opens the socket,
 * fetchLocally sends the request and reads until the server closes, and bodyOf checks the status
 * and cuts off the header. Failures on the way become UpdateFeedErrors worded for the person, and
 * nothing is kept between calls.
 */
#include "Platform/Updates/UpdateFeedLoader.h"

#include "Platform/Files/RegularFileRead.h"
#include "Platform/Files/FileURL.h"
#include "Platform/Files/OwnedFd.h"
#include "Platform/Updates/UpdateFeed.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <system_error>

namespace vell {

namespace {

// How long the local server may take to accept or answer before the check gives up.
constexpr timeval kSocketTimeout{30, 0};

// Holds no host name: connectLocally uses the loopback constant of the chosen family, so no name
// is ever looked up.
struct LocalAddress {
    bool isIPv6 = false;
    std::uint16_t port = 80;
    std::string target;  // the path and query, "/" when empty
};

[[noreturn]] void refuse(std::string_view address) {
    throw UpdateFeedError("The update feed address \"" + std::string(address) +
                          "\" is refused: only file: URLs and http: URLs on this computer are read.");
}

// The limit of five digits comes before the conversion, so std::stoul can neither overflow nor
// meet a stray character. "8080" gives 8080; "0", "65536" and "" give none.
std::optional<std::uint16_t> portIn(std::string_view text) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
    }
    const unsigned long port = std::stoul(std::string(text));
    if (port == 0 || port > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(port);
}

std::optional<LocalAddress> localHTTPAddress(std::string_view address) {
    constexpr std::string_view kScheme = "http://";
    if (!address.starts_with(kScheme)) return std::nullopt;
    const std::string_view rest = address.substr(kScheme.size());
    const auto pathStart = std::min(rest.find_first_of("/?#"), rest.size());
    const std::string_view authority = rest.substr(0, pathStart);
    LocalAddress local;
    // Without a '#', find gives npos, and the length is still large enough for substr to take
    // everything to the end.
    local.target = std::string(rest.substr(pathStart, rest.find('#') - pathStart));
    if (local.target.empty() || local.target.front() != '/') local.target.insert(0, "/");
    // The target goes into the request line as it stands, where a space or line break would end it
    // early.
    if (local.target.find_first_of(" \r\n") != std::string::npos) return std::nullopt;
    std::string_view host = authority;
    std::string_view port;
    // An IPv6 host has colons of its own, so the port is looked for only after the closing
    // bracket.
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        host = authority.substr(0, close + 1);
        port = authority.substr(close + 1);
    } else if (const auto colon = authority.find(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon);
    }
    // The port text still has its colon here, which lets "[::1]8080" be told from "[::1]:8080". A
    // lone colon, as in "localhost:", gives none as well.
    if (!port.empty()) {
        const auto number = port.starts_with(':') ? portIn(port.substr(1)) : std::nullopt;
        if (!number) return std::nullopt;
        local.port = *number;
    }
    if (host == "[::1]") {
        local.isIPv6 = true;
    } else if (host != "localhost" && host != "127.0.0.1") {
        return std::nullopt;
    }
    return local;
}

// Rewords the std::system_error of a failed read as an UpdateFeedError; the size limit is handed
// to the read itself.
std::string readFileFeed(const std::filesystem::path& path) {
    try {
        return readRegularFile(path, kUpdateFeedSizeLimit).bytes;
    } catch (const std::system_error& error) {
        if (error.code() == std::errc::file_too_large) {
            throw UpdateFeedError("The update feed " + path.string() + " is too large.");
        }
        if (error.code() == notRegularFileError() || error.code() == std::errc::is_a_directory) {
            throw UpdateFeedError("The update feed " + path.string() + " cannot be read: it is not a file.");
        }
        throw UpdateFeedError("The update feed " + path.string() + " cannot be read: " + error.code().message() + ".");
    }
}

OwnedFd connectLocally(const LocalAddress& local) {
    OwnedFd socket(::socket(local.isIPv6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket) throw UpdateFeedError(std::string("The update feed cannot be fetched: ") + std::strerror(errno) + ".");
    ::setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &kSocketTimeout, sizeof kSocketTimeout);
    ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &kSocketTimeout, sizeof kSocketTimeout);
    // The timeouts are set before connecting because on Linux the send timeout bounds connect too.
    int result = -1;
    if (local.isIPv6) {
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_port = htons(local.port);
        // in6addr_loopback is already in network byte order, while INADDR_LOOPBACK below needs
        // htonl.
        address.sin6_addr = in6addr_loopback;
        result = ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    } else {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(local.port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        result = ::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    if (result != 0) throw UpdateFeedError(std::string("The update feed cannot be fetched: ") + std::strerror(errno) + ".");
    return socket;
}

// The body of an HTTP/1.0 answer with status 200.
std::string bodyOf(const std::string& answer) {
    // Once the blank line is found, lineEnd is a real position too, because the blank line itself
    // begins with a line break.
    const auto headerEnd = answer.find("\r\n\r\n");
    const auto lineEnd = answer.find("\r\n");
    if (headerEnd == std::string::npos) throw UpdateFeedError("The update feed's server gave no answer that can be read.");
    const std::string statusLine = answer.substr(0, lineEnd);
    // In "HTTP/1.1 200 OK" the first space is at 8, so the three characters from 9 are the status.
    const auto space = statusLine.find(' ');
    if (!statusLine.starts_with("HTTP/1.") || space == std::string::npos ||
        statusLine.compare(space + 1, 3, "200") != 0) {
        throw UpdateFeedError("The update feed's server answered \"" + statusLine + "\".");
    }
    return answer.substr(headerEnd + 4);
}

std::string fetchLocally(const LocalAddress& local) {
    const OwnedFd socket = connectLocally(local);
    // HTTP/1.0 with "Connection: close" lets the server's closing mark the end of the body, so no
    // chunked coding has to be undone.
    const std::string request = "GET " + local.target + " HTTP/1.0\r\nHost: localhost\r\nConnection: close\r\n\r\n";
    for (std::size_t sent = 0; sent < request.size();) {
        // send may take only part of the request, hence the loop. MSG_NOSIGNAL turns a connection
        // closed by the server into an error here instead of a SIGPIPE that would end the process.
        const ssize_t count = ::send(socket.get(), request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) throw UpdateFeedError(std::string("The update feed cannot be fetched: ") + std::strerror(errno) + ".");
        sent += static_cast<std::size_t>(count);
    }
    std::string answer;
    char buffer[16384];
    while (true) {
        // The timeout bounds each wait, not the whole transfer; when it runs out, recv fails and
        // the check ends with an error.
        const ssize_t count = ::recv(socket.get(), buffer, sizeof buffer, 0);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) throw UpdateFeedError(std::string("The update feed cannot be fetched: ") + std::strerror(errno) + ".");
        if (count == 0) break;
        answer.append(buffer, static_cast<std::size_t>(count));
        // Checked while reading, so that an endless answer cannot fill memory. The extra 65536
        // bytes leave room for the header; the body alone is measured against the exact limit
        // below.
        if (answer.size() > kUpdateFeedSizeLimit + 65536) throw UpdateFeedError("The update feed is too large.");
    }
    std::string body = bodyOf(answer);
    if (body.size() > kUpdateFeedSizeLimit) throw UpdateFeedError("The update feed is too large.");
    return body;
}

}  // namespace

std::string loadUpdateFeed(std::string_view address) {
    if (const auto path = filePathOfURL(address)) return readFileFeed(*path);
    if (const auto local = localHTTPAddress(address)) return fetchLocally(*local);
    refuse(address);
}

}  // namespace vell
