/*
 * Covers three stages of an update: loadUpdateFeed fetches the text of a feed, parseUpdateFeed
 * turns such text into UpdateItems, and bestUpdate picks one of them for a given build, set of
 * channels and system. The stages are tested apart, on literal text and items, so a failure points
 * at one of them. Loading works on real files in a temporary folder and on a loopback socket that
 * a second thread serves. Loading and parsing report failure by throwing UpdateFeedError, while
 * selection answers an empty optional when there is nothing to offer.
 */
#include "Platform/Files/OwnedFd.h"
#include "Platform/Updates/UpdateFeed.h"
#include "Platform/Updates/UpdateFeedLoader.h"
#include "Platform/Updates/UpdateSelection.h"
#include "tests/Support/FileContents.h"
#include "tests/Support/TemporaryFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <thread>

namespace vell {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Wraps the items in a complete document and declares the sparkle prefix they use. The items go in
// unescaped, so a caller must pass well-formed XML; an empty string gives a channel that holds
// only its title.
std::string feed(const std::string& items) {
    return R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="http://www.andymatuschak.org/xml-namespaces/sparkle">
  <channel><title>Vell</title>)" +
           items + "</channel></rss>";
}

TEST(UpdateFeedTest, ReadsEachItemsReleaseFromElementsOrItsEnclosure) {
    const std::string document = feed(R"(
    <item><title>2.1 beta</title>
      <sparkle:version>210</sparkle:version><sparkle:shortVersionString>2.1b1</sparkle:shortVersionString>
      <sparkle:channel>beta</sparkle:channel><sparkle:minimumSystemVersion>26.0</sparkle:minimumSystemVersion>
      <sparkle:releaseNotesLink>https://example.com/notes/210</sparkle:releaseNotesLink></item>
    <item><title>2.0</title><pubDate>Mon, 14 Dec 2026 10:00:00 +0000</pubDate>
      <enclosure url="https://example.com/Vell-2.0.zip" sparkle:version="200" sparkle:shortVersionString="2.0"
                 length="1" type="application/octet-stream"/></item>
    <item><title>no version</title><sparkle:shortVersionString>9</sparkle:shortVersionString></item>
    <item><sparkle:version> 150 </sparkle:version><sparkle:channel></sparkle:channel><other><sparkle:version>999</sparkle:version></other></item>)");
    // Results keep the order of the document, and the item with only a short version string is
    // dropped. In the last item " 150 " is trimmed, the absent short version falls back to 150,
    // the empty channel counts as none, and 999 is ignored because it sits inside another element
    // rather than directly in the item.
    EXPECT_THAT(parseUpdateFeed(document),
                ElementsAre(UpdateItem{"210", "2.1b1", "beta", "26.0", "https://example.com/notes/210"},
                            UpdateItem{"200", "2.0", std::nullopt, std::nullopt, std::nullopt},
                            UpdateItem{"150", "150", std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_THAT(parseUpdateFeed(feed("")), IsEmpty());
}

TEST(UpdateFeedTest, TextThatIsNoWellFormedRSSDocumentIsAnError) {
    // The Atom-like text is well-formed XML with the wrong root; the next two leave an element
    // open, and the last has two roots.
    const char* documents[] = {
        "",
        "not xml",
        "<feed><entry/></feed>",
        "<rss><channel><item><sparkle:version>1</sparkle:version></item></channel>",
        "<rss><channel><item></channel></rss>",
        "<rss></rss><rss></rss>",
    };
    for (const char* document : documents) {
        EXPECT_THROW(parseUpdateFeed(document), UpdateFeedError) << document;
    }
}

TEST(UpdateSelectionTest, VersionsCompareByTheirPartsAsNumbersOrText) {
    // Parts that are digits compare by value, so 10 beats 9 and "010" equals "10". A version that
    // runs on after an equal start is the newer one, even for "2.0-beta" against "2.0", and text
    // ranks above a number. The long row of nines does not fit in 64 bits and must still rank
    // above 1.
    const struct {
        const char* left;
        const char* right;
        int order;
    } cases[] = {
        {"1.10", "1.9", 1}, {"1.2", "1.2.1", -1}, {"200", "200", 0}, {"010", "10", 0},
        {"2.0-beta", "2.0-alpha", 1}, {"2.0", "2.0-beta", -1}, {"a", "1", 1}, {"", "0", -1},
        {"99999999999999999999999", "1", 1},
    };
    for (const auto& testCase : cases) {
        EXPECT_EQ(compareVersions(testCase.left, testCase.right), testCase.order) << testCase.left << " " << testCase.right;
        // Swapping the sides must flip the sign. The results are compared for equality, so
        // compareVersions has to answer exactly -1, 0 or 1.
        EXPECT_EQ(compareVersions(testCase.right, testCase.left), -testCase.order) << testCase.right << " " << testCase.left;
    }
}

TEST(UpdateSelectionTest, TheNewestReleaseForTheBuildChannelsAndSystemIsChosen) {
    const std::vector<UpdateItem> items = {
        {"300", "3.0", "alpha", "27.0", {}},
        {"210", "2.1b", "beta", {}, {}},
        {"205", "2.0.5", {}, "26.2", {}},
        {"201", "2.0.1", {}, {}, {}},
        {"100", "1.0", {}, {}, {}},
    };
    // For build 100 without channels on 26.0, items 300 and 210 drop out by channel and 205 needs
    // 26.2, which leaves 201; on 26.2 the choice becomes 205. An item without a channel is open to
    // every build. The last two rows already run the newest release they may have, and an equal
    // version is no update.
    const struct {
        const char* current;
        std::set<std::string> channels;
        const char* system;
        std::optional<std::string> chosen;
    } cases[] = {
        {"100", {}, "26.0", "201"},
        {"100", {}, "26.2", "205"},
        {"100", {"beta"}, "26.0", "210"},
        {"100", {"beta", "alpha"}, "26.5", "210"},
        {"100", {"beta", "alpha"}, "27.0", "300"},
        {"100", {"alpha"}, "27.1", "300"},
        {"205", {}, "26.2", std::nullopt},
        {"300", {"alpha"}, "27.0", std::nullopt},
    };
    for (const auto& testCase : cases) {
        const auto chosen = bestUpdate(items, testCase.current, testCase.channels, testCase.system);
        EXPECT_EQ(chosen ? std::optional(chosen->version) : std::nullopt, testCase.chosen)
            << testCase.current << " on " << testCase.system;
    }
    EXPECT_EQ(bestUpdate({}, "1", {}, "26.0"), std::nullopt);
}

TEST(UpdateFeedLoaderTest, AFileFeedIsReadAndAMissingOneIsAnError) {
    const test::TemporaryFolder folder("update-feed");
    test::writeFile(folder.path() / "my feed.xml", "<rss/>");
    // The %20 has to be decoded to find "my feed.xml". The text comes back as it stands in the
    // file, unparsed.
    EXPECT_EQ(loadUpdateFeed("file://" + (folder.path() / "my%20feed.xml").string()), "<rss/>");
    EXPECT_EQ(loadUpdateFeed("file://localhost" + (folder.path() / "my%20feed.xml").string()), "<rss/>");
    EXPECT_THROW(loadUpdateFeed("file://" + (folder.path() / "gone.xml").string()), UpdateFeedError);
    // One byte past the limit is enough to be refused.
    test::writeFile(folder.path() / "huge.xml", std::string(kUpdateFeedSizeLimit + 1, 'x'));
    EXPECT_THROW(loadUpdateFeed("file://" + (folder.path() / "huge.xml").string()), UpdateFeedError);
}

TEST(UpdateFeedLoaderTest, EveryAddressButAFileOrAServerOnThisComputerIsRefused) {
    const char* addresses[] = {
        "https://dravik.github.io/Vell/appcast.xml",
        "http://example.com/appcast.xml",
        "http://localhost.example.com/appcast.xml",
        "http://localhost@example.com/appcast.xml",
        "http://localhost:80@example.com/appcast.xml",
        "http://127.0.0.2/appcast.xml",
        "http://localhost:0/appcast.xml",
        "http://localhost:99999/appcast.xml",
        "http://[::2]/appcast.xml",
        "HTTP://example.com/",
        "ftp://localhost/appcast.xml",
        "file://server/share/appcast.xml",
        "file:relative.xml",
        "/tmp/appcast.xml",
        "",
    };
    for (const char* address : addresses) {
        try {
            loadUpdateFeed(address);
            ADD_FAILURE() << address << " was read";
        } catch (const UpdateFeedError& error) {
            // The wording matters because a missing file or a failed answer throws the same type;
            // only this text shows that the address itself was turned down.
            EXPECT_THAT(error.what(), HasSubstr("is refused")) << address;
        }
    }
}

// A server on this computer that answers one request with `answer` and keeps what it was asked.
class OneAnswerServer {
public:
    // The port is left at zero, so the system picks a free one and getsockname reads it back.
    // Listening starts before the thread does, so a client that connects before accept is reached
    // waits in the queue instead of being turned away.
    explicit OneAnswerServer(std::string answer) : answer_(std::move(answer)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_EQ(::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(listener_.get(), 1), 0);
        socklen_t length = sizeof address;
        ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    // Waits for serve, which blocks in accept, so a test must connect before the server goes out
    // of scope.
    ~OneAnswerServer() { thread_.join(); }

    std::uint16_t port() const { return port_; }
    // Read this after the loader has returned with an answer: the serving thread stops appending
    // before it sends.
    const std::string& request() const { return request_; }

private:
    // Runs on thread_. MSG_NOSIGNAL turns a send to a client that has already gone into an error
    // instead of a SIGPIPE that would end the test process.
    void serve() {
        const OwnedFd client(::accept(listener_.get(), nullptr, nullptr));
        char buffer[4096];
        // A request may arrive in pieces, so reading goes on until the blank line that ends its
        // headers. If the client closes or the read fails first, no answer is sent.
        while (request_.find("\r\n\r\n") == std::string::npos) {
            const ssize_t count = ::recv(client.get(), buffer, sizeof buffer, 0);
            if (count <= 0) return;
            request_.append(buffer, static_cast<std::size_t>(count));
        }
        ::send(client.get(), answer_.data(), answer_.size(), MSG_NOSIGNAL);
    }

    OwnedFd listener_{::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)};
    std::uint16_t port_ = 0;
    std::string answer_;
    std::string request_;
    std::thread thread_;
};

TEST(UpdateFeedLoaderTest, AServerOnThisComputerIsAskedOnceAndMustAnswerOK) {
    {
        OneAnswerServer server("HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\n\r\n<rss/>");
        // The fragment "#top" stays with the client, while the path and query reach the server.
        // Only the body after the blank line is returned.
        EXPECT_EQ(loadUpdateFeed("http://localhost:" + std::to_string(server.port()) + "/feeds/appcast.xml?x=1#top"),
                  "<rss/>");
        EXPECT_THAT(server.request(), HasSubstr("GET /feeds/appcast.xml?x=1 HTTP/1.0\r\n"));
    }
    {
        OneAnswerServer server("HTTP/1.0 404 Not Found\r\n\r\nmissing");
        try {
            // An address without a path must still ask for "/".
            loadUpdateFeed("http://127.0.0.1:" + std::to_string(server.port()));
            ADD_FAILURE() << "a 404 was read";
        } catch (const UpdateFeedError& error) {
            EXPECT_THAT(error.what(), HasSubstr("HTTP/1.0 404 Not Found"));
        }
        EXPECT_THAT(server.request(), HasSubstr("GET / HTTP/1.0\r\n"));
    }
    {
        OneAnswerServer server("garbage");
        // Text without a status line is an error and is not taken for a body.
        EXPECT_THROW(loadUpdateFeed("http://localhost:" + std::to_string(server.port()) + "/"), UpdateFeedError);
    }
}

}  // namespace
}  // namespace vell
