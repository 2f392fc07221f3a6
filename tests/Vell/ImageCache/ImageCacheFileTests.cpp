/*
 * Checks how an image cache writes its pictures to a JSON file and takes them up again after a
 * relaunch. A test either saves through the cache or writes the file by hand, then loads and
 * compares the pictures, the tags, the order of use, the log lines and what is left on disk. The
 * folder belongs to the test and the clock is virtual, so a file ages only when a test advances
 * time. Log lines pile up until `sinceLastLook()` takes them, so a test that logs while arranging
 * has to drain them before the step it judges.
 */
#include "Platform/Coding/Base64.h"
#include "Platform/Coding/Json.h"
#include "Platform/Graphics/Png.h"
#include "Vell/ImageCache/ImageCacheFile.h"
#include "tests/Support/FileContents.h"
#include "tests/Vell/ImageCache/ImageCacheFixture.h"

#include <fmt/format.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vell {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAre;

// Pictures that tell apart by their pixels, whatever their layout.
bool haveSamePixels(const CGImage& first, const CGImage& second) {
    // The loops are bounded by the first image alone, so the sizes must agree before the second
    // one is asked for a pixel.
    if (first.width() != second.width() || first.height() != second.height()) return false;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            const Pixel a = first.pixel(x, y);
            const Pixel b = second.pixel(x, y);
            if (a.red != b.red || a.green != b.green || a.blue != b.blue || a.alpha != b.alpha) return false;
        }
    }
    return true;
}

// Adds the cache file's path and the means to save, load, inspect and forge it. Files written
// through `writeMembers()` carry the current virtual time, so their age never decides a test that
// is about their contents.
class ImageCacheFileTest : public test::ImageCacheTest {
protected:
    // Must match the path the cache derives from XDG_CACHE_HOME, which the fixture points at
    // `cachesFolder`.
    std::filesystem::path file() const { return cachesFolder.path() / "com.dravik.vell" / "imageCache.json"; }
    // The cache's own save: the application state's cache stands in a timed one for the relaunch's tests.
    void save() { await(cache.MenuBarItemImageCache::saveToDisk()); }
    // `loadFromDisk()` only starts the load, so the loop has to settle before a caller may look at
    // the pictures.
    void load() {
        cache.loadFromDisk();
        settle();
    }
    // `parse()` throws on text that is not JSON, which fails the calling test.
    json document() const { return json::parse(test::readFile(file())); }
    void writeDocument(const json& contents) const { test::writeFile(file(), contents.dump()); }
    // Keeps the fraction of a second, because the stamp in the file is a floating-point number and
    // ages are judged below whole seconds.
    static double nowSeconds() { return std::chrono::duration<double>(WallClock::now().time_since_epoch()).count(); }
    // A file written now holding one picture under each key.
    void writeMembers(const json& images) const { writeDocument({{"timestamp", nowSeconds()}, {"images", images}}); }
    // A PNG carries no scale, only a resolution, so the scale travels as the ratio of pixels to
    // points: 4 pixels at scale 2 are written as 2 points wide, and the load gets 4 / 2 = 2 back.
    static std::string pngText(const CGImage& image, double scale) {
        return base64Encoded(encodePng(image, Size{image.width() / scale, image.height() / scale}));
    }
    // The least recently used tag comes first.
    std::vector<MenuBarItemTag> order() const { return {cache.accessOrder.begin(), cache.accessOrder.end()}; }
};

// Four pictures go in and three come back. A key is built from the namespace, the instance index
// and the title, without the window, so the two "twice" tags with windows 3 and 4 fall on one key.
// The title stands last, which lets "Time: 12:30" keep its own colons.
TEST_F(ImageCacheFileTest, SavedPicturesComeBackUnderTheirKeysAtTheirScale) {
    const auto uuid = UUID::parse("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
    ASSERT_TRUE(uuid);
    const MenuBarItemTag clock{MenuBarItemTag::Namespace::string("com.example.clock"), "Time: 12:30", 7, 2};
    const MenuBarItemTag anonymous{MenuBarItemTag::Namespace::uuid(*uuid), "Status", 8, 0};
    // A wholly clear pixel and one of alpha 128 stand among the opaque ones, so a loss of
    // transparency on the way through the PNG would show.
    const CapturedImage clockPicture{test::makeImage(4, 2, {{200, 10, 10}, {0, 0, 0, 0}, {10, 200, 10, 128},
                                                            {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {13, 14, 15}}),
                                     2};
    const CapturedImage anonymousPicture{test::solidImage(3, 3, {9, 9, 9}), 1};
    cache.images.set({{clock, clockPicture},
                      {anonymous, anonymousPicture},
                      {tagOf("twice", 3), picture()},
                      {tagOf("twice", 4), picture()}});
    // Taken just before the save: the virtual clock stands still meanwhile, so the stamp can be
    // compared to within rounding.
    const double savedAt = nowSeconds();

    save();

    // The line counts the 4 pictures cached, not the 3 members that end up in the file.
    EXPECT_THAT(cacheLines.sinceLastLook(), ElementsAre("DEBUG Saved 4 images to disk cache"));
    const json saved = document();
    EXPECT_DOUBLE_EQ(saved.at("timestamp").get<double>(), savedAt);
    std::vector<std::string> keys;
    for (const auto& [key, value] : saved.at("images").items()) {
        keys.push_back(key);
        EXPECT_TRUE(base64Decoded(value.get<std::string>())) << key;
    }
    EXPECT_THAT(keys, UnorderedElementsAre("s:com.example.clock:2:Time: 12:30",
                                           "u:0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0:0:Status",
                                           "s:twice:0:Item"))
        << "tags differing only by their window share a member";
    EXPECT_THAT(test::readFile(file()), ::testing::Not(::testing::HasSubstr("\n"))) << "compact";

    // Empties the memory, so whatever is found after the load came from the file. The 29 s that
    // follow stay inside the 30 s limit.
    cache.clearAll();
    time.advance(29s);
    load();

    EXPECT_THAT(cacheLines.sinceLastLook(), ElementsAre("DEBUG Loaded 3 images from disk cache (29s old)"));
    // The file knows no windows, so the expected tags are the saved ones with their window ID
    // taken away.
    MenuBarItemTag clockBack = clock;
    clockBack.windowID = std::nullopt;
    MenuBarItemTag anonymousBack = anonymous;
    anonymousBack.windowID = std::nullopt;
    const auto& loaded = cache.images.get();
    ASSERT_EQ(loaded.size(), 3u);
    ASSERT_TRUE(loaded.contains(clockBack));
    EXPECT_EQ(loaded.find(clockBack)->first.windowID, std::nullopt);
    EXPECT_EQ(loaded.at(clockBack).scale, 2);
    EXPECT_TRUE(haveSamePixels(*loaded.at(clockBack).cgImage, *clockPicture.cgImage));
    ASSERT_TRUE(loaded.contains(anonymousBack));
    EXPECT_EQ(loaded.find(anonymousBack)->first.namespace_, anonymous.namespace_);
    EXPECT_EQ(loaded.at(anonymousBack).scale, 1);
    EXPECT_TRUE(haveSamePixels(*loaded.at(anonymousBack).cgImage, *anonymousPicture.cgImage));
    EXPECT_TRUE(loaded.contains(tagOf("twice", std::nullopt)));
    EXPECT_THAT(order(), UnorderedElementsAre(clockBack, anonymousBack, tagOf("twice", std::nullopt)));
    EXPECT_TRUE(std::filesystem::exists(file())) << "a file used stays until the next save";
    EXPECT_THAT(std::vector(std::filesystem::directory_iterator(file().parent_path()), {}),
                ElementsAre(std::filesystem::directory_entry(file())))
        << "no temporary file left beside it";
}

// The limit is held against the exact age, while the line shows whole seconds with the fraction
// cut off. So 30.5 s is deleted yet reads "30s", like the 30 s that still loads, and stamps 5.5 s
// and 0.5 s ahead read "-5s" and "0s".
TEST_F(ImageCacheFileTest, AFileMoreThanThirtySecondsOldIsDeletedUnreadAndAFutureOneIsRead) {
    struct Case {
        const char* name;
        Duration waited;
        double shiftStamp;  // seconds added to the stamp written
        std::string line;
        bool loaded;
    };
    const std::vector<Case> cases = {
        {"29 s", 29s, 0, "DEBUG Loaded 1 images from disk cache (29s old)", true},
        {"exactly 30 s", 30s, 0, "DEBUG Loaded 1 images from disk cache (30s old)", true},
        {"just above 30 s", 30500ms, 0, "DEBUG Disk cache is 30s old, deleting stale cache", false},
        {"31 s", 31s, 0, "DEBUG Disk cache is 31s old, deleting stale cache", false},
        {"stamped 5.5 s ahead", 0s, 5.5, "DEBUG Loaded 1 images from disk cache (-5s old)", true},
        {"stamped half a second ahead", 0s, 0.5, "DEBUG Loaded 1 images from disk cache (0s old)", true},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        cache.clearAll();
        cache.images.set({{tagOf("a"), picture()}});
        save();
        // The save can only stamp the current time, so a stamp in the future is made by rewriting
        // the file afterwards.
        json shifted = document();
        shifted["timestamp"] = shifted["timestamp"].get<double>() + testCase.shiftStamp;
        writeDocument(shifted);
        cache.clearAll();
        time.advance(testCase.waited);
        // Drops the line of the save, leaving only the load's line to compare.
        cacheLines.sinceLastLook();

        load();

        EXPECT_THAT(cacheLines.sinceLastLook(), ElementsAre(testCase.line));
        EXPECT_EQ(cache.images.get().size(), testCase.loaded ? 1u : 0u);
        EXPECT_EQ(std::filesystem::exists(file()), testCase.loaded);
    }
}

// Only text the parser refuses is logged. Valid JSON of the wrong shape yields no pictures and no
// line, and in both cases the file is left alone, unlike one that is too old.
TEST_F(ImageCacheFileTest, AFileThatIsNoJSONIsSaidAndKeptAndOneOfAnotherShapeIsKeptSilently) {
    // A current stamp, so that the shape and not the age makes the load give up.
    const std::string fresh = fmt::format("{:.3f}", nowSeconds());
    const std::string good = pngText(*test::solidImage(2, 2, {1, 2, 3}), 1);
    struct Case {
        const char* name;
        std::string contents;
        bool said;
    };
    // One value that is not text rejects the whole file, the good picture beside it included. The
    // deep nesting is valid JSON with an array at its root, so it belongs to the silent cases, and
    // it would exhaust the stack of a reader that recursed per level.
    const std::vector<Case> cases = {
        {"cut short", R"({"timestamp": )" + fresh + R"(, "images": {"s:a:0:Item": ")" + good.substr(0, 8), true},
        {"empty", "", true},
        {"an array", "[]", false},
        {"no stamp", R"({"images": {}})", false},
        {"a stamp in text", R"({"timestamp": "1", "images": {}})", false},
        {"no images", R"({"timestamp": )" + fresh + "}", false},
        {"images in an array", R"({"timestamp": )" + fresh + R"(, "images": ["a"]})", false},
        {"a picture that is no text",
         R"({"timestamp": )" + fresh + R"(, "images": {"s:a:0:Item": ")" + good + R"(", "s:b:0:Item": 5}})", false},
        {"nested deep", std::string(100000, '[') + std::string(100000, ']'), false},
        {"no member decodes", R"({"timestamp": )" + fresh + R"(, "images": {"s:a:0": ")" + good + R"("}})", false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        test::writeFile(file(), testCase.contents);
        cacheLines.sinceLastLook();

        load();

        const auto lines = cacheLines.sinceLastLook();
        if (testCase.said) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_THAT(lines[0], StartsWith("ERROR Failed to load image cache from disk: "));
        } else {
            EXPECT_THAT(lines, IsEmpty());
        }
        EXPECT_THAT(cache.images.get(), IsEmpty());
        EXPECT_EQ(test::readFile(file()), testCase.contents) << "the file stays as it was";
    }
}

// A FIFO in the file's place held a worker thread in its read for good, and a link to /dev/zero read on until memory
// ran out.
TEST_F(ImageCacheFileTest, AFileThatIsNoRegularFileOrLargerThanTheBoundIsSaidAndLeftUnread) {
    // `place` puts the odd file at the path, and `said` is what the error line adds after that
    // path. A failed ASSERT inside a lambda leaves only the lambda, not the test.
    const struct {
        const char* name;
        std::function<void(const std::filesystem::path&)> place;
        std::string said;
    } cases[] = {
        {"a FIFO", [](const std::filesystem::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
         ", a FIFO: Not a regular file"},
        {"a link to /dev/zero", [](const std::filesystem::path& file) { std::filesystem::create_symlink("/dev/zero", file); },
         ", a character device: Not a regular file"},
        {"a file past the bound",
         [](const std::filesystem::path& file) {
             test::writeFile(file, "");
             // Sets the length without writing the contents; one byte over the bound is enough to
             // be refused.
             std::filesystem::resize_file(file, ImageCacheFile::kMaximumSize + 1);
         },
         ", larger than 64 MiB: File too large"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // No save has made the folder yet, and `mkfifo` and `create_symlink` both fail on a name
        // already taken, so the previous case's entry has to go first.
        std::filesystem::create_directories(file().parent_path());
        std::filesystem::remove(file());
        testCase.place(file());
        cacheLines.sinceLastLook();

        load();

        EXPECT_THAT(cacheLines.sinceLastLook(),
                    ElementsAre("ERROR Failed to load image cache from disk: cannot read " + file().string() +
                                testCase.said));
        EXPECT_THAT(cache.images.get(), IsEmpty());
    }
}

// The leftover bears the cache file's name with a ".saving-" ending and holds JSON that breaks
// off. The load removes it and still reads the intact file beside it.
TEST_F(ImageCacheFileTest, WhatAnInterruptedSaveLeftGoesBeforeTheLoad) {
    writeMembers({{"s:com.example.a:0:Item", pngText(*test::solidImage(2, 2, {50, 60, 70}), 2)}});
    test::writeFile(file().string() + ".saving-a1B2c3", "{\"timestamp\": ");

    load();
    EXPECT_FALSE(std::filesystem::exists(file().string() + ".saving-a1B2c3"));
    EXPECT_EQ(cache.images.get().size(), 1u);
}

// Members are judged one by one once all of them are text: of the ten written here three load and
// seven are passed over without a line.
TEST_F(ImageCacheFileTest, MembersThatDoNotDecodeAreSkippedWhileTheOthersLoad) {
    const auto opaque = test::solidImage(4, 2, {1, 2, 3});
    // 4 x 2 pixels over 2 x 1 points would give scale 2, but the horizontal resolution is set to 0
    // below, which leaves no usable point width, and the scale falls back to 1.
    const auto flatResolution = encodePng(*opaque, Size{2, 1});
    // Its key and PNG are as well formed as the good member's, so only the width can get it
    // skipped.
    const auto tooWide = test::solidImage(16385, 1, {1, 2, 3});
    // Each skipped member has one fault: a missing field, an unknown kind letter, an index in
    // words, a malformed UUID, text that is not Base64, data that is not a PNG, or too great a
    // width.
    writeMembers({
        {"s:com.example.good:0:Item", pngText(*opaque, 2)},
        {"s:com.example.flat:0:Item", base64Encoded(test::withHorizontalResolution(flatResolution, 0))},
        {"s:com.example.unstated:1:Item", base64Encoded(encodePng(*opaque))},
        {"s:com.example.three-fields:0", pngText(*opaque, 2)},
        {"x:com.example.kind:0:Item", pngText(*opaque, 2)},
        {"s:com.example.index:one:Item", pngText(*opaque, 2)},
        {"u:not-a-uuid:0:Item", pngText(*opaque, 2)},
        {"s:com.example.base64:0:Item", "not base64!"},
        {"s:com.example.not-png:0:Item", base64Encoded({'G', 'I', 'F', '8', '9', 'a'})},
        {"s:com.example.too-wide:0:Item", pngText(*tooWide, 1)},
    });

    load();

    EXPECT_THAT(cacheLines.sinceLastLook(), ElementsAre("DEBUG Loaded 3 images from disk cache (0s old)"));
    const auto& loaded = cache.images.get();
    EXPECT_THAT(tagsOf(loaded), UnorderedElementsAre(tagOf("com.example.good", std::nullopt),
                                                     tagOf("com.example.flat", std::nullopt),
                                                     tagOf("com.example.unstated", std::nullopt, 1)));
    EXPECT_EQ(loaded.at(tagOf("com.example.good", std::nullopt)).scale, 2);
    EXPECT_EQ(loaded.at(tagOf("com.example.flat", std::nullopt)).scale, 1) << "a point width of 0";
    EXPECT_EQ(loaded.at(tagOf("com.example.unstated", std::nullopt, 1)).scale, 1) << "no resolution";
}

// The tag has no window ID because loaded tags have none; only then do the cached and the loaded
// picture compete for one entry.
TEST_F(ImageCacheFileTest, LoadedPicturesReplaceThoseOfTheSameTagsAsTheMostRecentlyUsed) {
    const auto loadedImage = test::solidImage(2, 2, {50, 60, 70});
    writeMembers({{"s:com.example.a:0:Item", pngText(*loadedImage, 2)}});
    const MenuBarItemTag windowless = tagOf("com.example.a", std::nullopt);
    cache.images.set({{windowless, picture()}, {tagOf("b"), picture()}});
    // Used before "b", it starts as the older of the two, so ending up behind "b" shows that the
    // load counts as a use.
    cache.accessOrder.markUsed(windowless);
    cache.accessOrder.markUsed(tagOf("b"));

    load();

    EXPECT_TRUE(haveSamePixels(*cache.images.get().at(windowless).cgImage, *loadedImage));
    EXPECT_THAT(order(), ElementsAre(tagOf("b"), windowless));
}

TEST_F(ImageCacheFileTest, TheSetUpLoadsTheFileWrittenJustBefore) {
    writeMembers({{"s:com.example.a:0:Item", pngText(*test::solidImage(2, 2, {50, 60, 70}), 2)}});
    // Nothing here calls `loadFromDisk()`, so the picture can only be there if `start()` reads the
    // file.
    setUpCache();
    EXPECT_TRUE(cache.images.get().contains(tagOf("com.example.a", std::nullopt)));
}

// A save is all or nothing: "a" and "c" could be encoded, but one bad picture between them keeps
// the earlier file whole.
TEST_F(ImageCacheFileTest, NothingToSaveOrAPictureThatCannotBeEncodedLeavesTheFileAsItWas) {
    save();
    EXPECT_FALSE(std::filesystem::exists(file())) << "nothing cached, nothing written";
    EXPECT_FALSE(std::filesystem::exists(file().parent_path()));

    test::writeFile(file(), "earlier");
    // One has no image at all, the other a scale of 0, from which no point size can be worked out.
    for (const CapturedImage& unencodable : {CapturedImage{nullptr, 2}, CapturedImage{picture().cgImage, 0}}) {
        cache.images.set({{tagOf("a"), picture()}, {tagOf("b"), unencodable}, {tagOf("c"), picture()}});
        cacheLines.sinceLastLook();
        save();
        EXPECT_EQ(test::readFile(file()), "earlier");
        EXPECT_THAT(cacheLines.sinceLastLook(), IsEmpty());
    }
}

TEST_F(ImageCacheFileTest, AFolderOrTextThatCannotBeMadeIsSaid) {
    cache.images.set({{tagOf("a"), picture()}});
    {
        // A folder cannot be made beneath a regular file, so the save fails before it has anywhere
        // to write.
        test::writeFile(cachesFolder.path() / "plain-file", "");
        test::ScopedEnvironmentVariable underAFile{"XDG_CACHE_HOME", (cachesFolder.path() / "plain-file").string()};
        save();
        EXPECT_THAT(cacheLines.sinceLastLook(), ElementsAre(StartsWith("ERROR Failed to save image cache to disk: ")));
    }
    test::writeFile(file(), "earlier");
    // The byte 0xFF never occurs in UTF-8. The title is part of the key, and the JSON library
    // throws when asked to write such text, so the earlier file must survive.
    cache.images.set({{MenuBarItemTag{MenuBarItemTag::Namespace::string("com.example.a"), "\xff", 7, 0}, picture()}});
    save();
    EXPECT_THAT(cacheLines.sinceLastLook(), ElementsAre(StartsWith("ERROR Failed to save image cache to disk: ")))
        << "a title that is not UTF-8";
    EXPECT_EQ(test::readFile(file()), "earlier");
}

TEST_F(ImageCacheFileTest, ACacheGoneBeforeItsLoadEndsStoresNothing) {
    writeMembers({{"s:com.example.a:0:Item", pngText(*test::solidImage(2, 2, {50, 60, 70}), 2)}});
    auto gone = std::make_unique<MenuBarItemImageCache>();
    gone->loadFromDisk();
    // Destroyed before the loop gets to settle, so the load's result finds no cache to go into.
    gone.reset();
    settle();
    // Only the line of a successful load is ruled out; the test leaves open what else may be
    // logged.
    for (const std::string& line : cacheLines.sinceLastLook()) EXPECT_THAT(line, ::testing::Not(StartsWith("DEBUG Loaded")));
}

}  // namespace
}  // namespace vell
