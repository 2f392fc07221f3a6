/*
 * Checks the icon sets offered for the control item and how each kind of image (symbol, catalog,
 * data, builtin) becomes a picture. All kinds go through nsImage(), whose flag decides the
 * template state only for data images; the other kinds settle it themselves. An image that cannot
 * be made comes back as null. Shapes are checked by drawing the picture into a bitmap and reading
 * single pixels with alphaAt().
 */
#include "Platform/Bundle/Bundle.h"
#include "Platform/Graphics/GraphicsContext.h"
#include "Platform/Graphics/NSImage.h"
#include "Vell/Vocabulary/ControlItemImageSet.h"
#include "tests/Vell/ItemManager/TestPictures.h"

#include <QImage>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace vell {
namespace {

using Image = ControlItemImage;
using Name = ControlItemImageSet::Name;
using test::pngBytes;

// The alpha of the drawn image at a point (y up), rendered at two pixels per point.
double alphaAt(const NSImage& image, Point point) {
    // Twice the image's size, so that a point at x 3.5 falls on pixel column 7.
    auto context = BitmapContext::create(static_cast<int>(image.size().width * 2), static_cast<int>(image.size().height * 2),
                                         8, 0, ColorSpace::sRGB, kPremultipliedLast32Big);
    {
        // The drawing goes to the context that is current, so the scope has to be open around
        // draw(); the block closes it before the pixel is read.
        GraphicsContextScope scope(*context);
        EXPECT_TRUE(image.draw(makeRect(0, 0, image.size().width * 2, image.size().height * 2)));
    }
    // Bitmap rows count from the top while y counts from the bottom: in a 12-point image y 1.5
    // gives row 21 of 24. The point must lie above the bottom edge, since y 0 would give row 24,
    // one past the last.
    const auto row = static_cast<int>((image.size().height - point.y) * 2);
    return context->makeImage()->pixel(static_cast<int>(point.x * 2), row).alpha;
}

TEST(ControlItemImageSetTest, TheSelectableSetsInTheirOrderWithTheDefaultAmongThem) {
    const auto& sets = ControlItemImageSet::userSelectableImageSets();
    // Name, then the image for the hidden state, then the one for the visible state. The order
    // matters beyond this test: the default is looked up at index 6 below, and chevron at index 1
    // in the next test.
    const std::vector<std::tuple<Name, Image, Image>> expected = {
        {Name::arrow, Image::symbol("arrowshape.left.fill"), Image::symbol("arrowshape.right.fill")},
        {Name::chevron, Image::symbol("chevron.left"), Image::symbol("chevron.right")},
        {Name::chevronDown, Image::symbol("chevron.down"), Image::symbol("chevron.up")},
        {Name::door, Image::symbol("door.left.hand.closed"), Image::symbol("door.left.hand.open")},
        {Name::dot, Image::catalog("DotFill"), Image::catalog("DotStroke")},
        {Name::ellipsis, Image::catalog("EllipsisFill"), Image::catalog("EllipsisStroke")},
        {Name::zelCube, Image::catalog("ZelCubeStroke"), Image::catalog("ZelCubeFill")},
        {Name::sunglasses, Image::symbol("sunglasses.fill"), Image::symbol("sunglasses")},
    };
    // Fatal, because the loop indexes both lists by the same number.
    ASSERT_EQ(sets.size(), expected.size());
    for (std::size_t index = 0; index < sets.size(); ++index) {
        EXPECT_EQ(sets[index], (ControlItemImageSet{std::get<0>(expected[index]), std::get<1>(expected[index]),
                                                   std::get<2>(expected[index])}))
            << index;
    }
    EXPECT_EQ(ControlItemImageSet::defaultImageSet(), sets[6]);
    EXPECT_EQ(&ControlItemImageSet::userSelectableImageSets(), &sets) << "made once";
    EXPECT_EQ(localized(Name::chevronDown), "Chevron (Down)");
}

TEST(ControlItemImageSetTest, EqualityAndHashingFollowNameCaseAndPayload) {
    const std::hash<Image> hashImage;
    const std::hash<ControlItemImageSet> hashSet;
    EXPECT_EQ(Image::data({1, 2, 3}), Image::data({1, 2, 3}));
    EXPECT_EQ(hashImage(Image::data({1, 2, 3})), hashImage(Image::data({1, 2, 3})));
    EXPECT_NE(Image::data({1, 2, 3}), Image::data({1, 2, 4}));
    EXPECT_NE(Image::symbol("dot"), Image::catalog("dot")) << "the case counts";
    // A hash table would put up with equal hashes here; the test asks for more, namely that the
    // kind of image goes into the hash.
    EXPECT_NE(hashImage(Image::symbol("dot")), hashImage(Image::catalog("dot")));
    EXPECT_NE(Image::builtin(Image::ImageBuiltinName::chevronLarge), Image::builtin(Image::ImageBuiltinName::chevronSmall));

    const ControlItemImageSet chevron = ControlItemImageSet::userSelectableImageSets()[1];
    const ControlItemImageSet custom{Name::custom, chevron.hidden, chevron.visible};
    EXPECT_NE(chevron, custom) << "same images, another name";
    EXPECT_NE(hashSet(chevron), hashSet(custom));
    // A set rebuilt from the same parts must hash alike, or lookups by value would miss it.
    EXPECT_EQ(hashSet(chevron), hashSet(ControlItemImageSet{Name::chevron, chevron.hidden, chevron.visible}));
}

TEST(ControlItemImageTest, SymbolsAreTemplatesAndUnknownOnesGiveNone) {
    for (const auto& set : ControlItemImageSet::userSelectableImageSets()) {
        for (const Image& image : {set.hidden, set.visible}) {
            // Catalog images are passed over here; the next test covers them.
            if (!std::holds_alternative<Image::Symbol>(image.value)) continue;
            const auto picture = image.nsImage(false);
            ASSERT_TRUE(picture) << std::get<Image::Symbol>(image.value).name;
            // A template even though false was passed.
            EXPECT_TRUE(picture->isTemplate());
        }
    }
    EXPECT_EQ(Image::symbol("no.such.symbol").nsImage(true), nullptr);
}

TEST(ControlItemImageTest, CatalogImagesFitTheIconBox) {
    for (const char* name : {"DotFill", "DotStroke", "EllipsisFill", "EllipsisStroke", "ZelCubeFill", "ZelCubeStroke"}) {
        const auto picture = Image::catalog(name).nsImage(false);
        ASSERT_TRUE(picture) << name << " is in the bundle";
        EXPECT_EQ(picture->size(), (Size{25, 17})) << name;
        EXPECT_TRUE(picture->isTemplate()) << name;
    }
    // The test puts its own pictures where catalog() looks them up, so the bundle's resource
    // folder has to be writable.
    const std::filesystem::path resources = Bundle::main().path() / "Contents" / "Resources";
    // The picture is scaled by the smaller of 25/width and 17/height. 50x34 gives 0.5 and fills
    // the box; 10x10 gives 1.7 and grows to 17x17; 100x10 gives 0.25 and becomes 25x2.5.
    const std::tuple<int, int, Size> fits[] = {{50, 34, {25, 17}}, {10, 10, {17, 17}}, {100, 10, {25, 2.5}}};
    for (const auto& [width, height, fitted] : fits) {
        const std::string name = "Fit" + std::to_string(width) + "x" + std::to_string(height);
        // Only the size matters, so the pixels are left unfilled.
        QImage(width, height, QImage::Format_ARGB32).save(QString::fromStdString((resources / (name + ".png")).string()));
        const auto picture = Image::catalog(name).nsImage(true);
        ASSERT_TRUE(picture) << name;
        EXPECT_EQ(picture->size(), fitted) << name;
        EXPECT_FALSE(picture->isTemplate()) << name << ": the catalog's flag, not the setting";
    }
    EXPECT_EQ(Image::catalog("NoSuchPicture").nsImage(false), nullptr);
}

// Unlike catalog images, data images keep their own size: 30x20 is not shrunk to the 25x17 box.
TEST(ControlItemImageTest, DataImagesAreTemplatesOnlyWhenAskedAndBadDataGivesNone) {
    const Image image = Image::data(pngBytes(30, 20));
    for (const bool isTemplate : {false, true}) {
        const auto picture = image.nsImage(isTemplate);
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->isTemplate(), isTemplate);
        EXPECT_EQ(picture->size(), (Size{30, 20}));
    }
    // Three kinds of bad data: none at all, bytes that are no picture, and a PNG cut off after 20
    // bytes, whose signature is intact but whose header is not complete.
    const std::vector<std::uint8_t> png = pngBytes(4, 4);
    for (const std::vector<std::uint8_t>& bytes :
         {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{0, 1, 2}, std::vector<std::uint8_t>(png.begin(), png.begin() + 20)}) {
        EXPECT_EQ(Image::data(bytes).nsImage(true), nullptr) << bytes.size() << " bytes";
    }
}

TEST(ControlItemImageTest, TheBuiltinChevronsAreSharedLeftPointingTemplates) {
    for (const auto& [name, side] : {std::pair{Image::ImageBuiltinName::chevronLarge, 12.0},
                                     std::pair{Image::ImageBuiltinName::chevronSmall, 9.0}}) {
        const auto picture = Image::builtin(name).nsImage(false);
        ASSERT_TRUE(picture);
        // Compares pointers: both flag values give one shared object, so the flag cannot alter it.
        EXPECT_EQ(picture, Image::builtin(name).nsImage(true)) << "the same object every time";
        EXPECT_EQ(picture->size(), (Size{side, side}));
        EXPECT_TRUE(picture->isTemplate());
        // Inset by 1: the tip at a quarter of the inset width, the open ends at three quarters, top and bottom.
        const double inset = side - 2;
        // For side 12 the inset width is 10, the tip at 3.5 and the ends at 8.5; for side 9 it is
        // 7, with 2.75 and 6.25.
        const double tipX = 1 + inset / 4;
        const double endsX = 1 + inset * 3 / 4;
        // The probes sit half a point inside the outline, on the stroke and not on its edge, where
        // antialiasing would thin the alpha.
        EXPECT_GT(alphaAt(*picture, {tipX + 0.5, side / 2}), 128) << side;
        EXPECT_GT(alphaAt(*picture, {endsX - 0.5, side - 1.5}), 128) << side;
        EXPECT_GT(alphaAt(*picture, {endsX - 0.5, 1.5}), 128) << side;
        EXPECT_EQ(alphaAt(*picture, {endsX, side / 2}), 0) << side << ": open to the right";
    }
}

}  // namespace
}  // namespace vell
