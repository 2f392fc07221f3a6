/*
 * Checks icons that are either images of a resource bundle or system symbols: when two are equal
 * and hash alike, and what their views show. Images are written into the fixture's bundle, drawn
 * through their view and compared pixel by pixel, while a symbol's pixmap is measured against the
 * font of its view.
 */
#include "Vell/UI/Kit/IconResource.h"

#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/ResourceBundle.h"

#include <gtest/gtest.h>

#include <QLabel>

namespace vell {
namespace {

class IconResourceTest : public ::testing::Test {
protected:
    // An image of `size` whose left half is red and right half blue.
    ImageResource writeSplitImage(const std::string& name, QSize size) {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width() / 2; ++x) image.setPixelColor(x, y, Qt::red);
        }
        // The file carries the extension and the resource only the name. A further call with the
        // same name overwrites the file, as the loop over sizes does with "Split".
        EXPECT_TRUE(image.save(QString::fromStdString((bundle.resourcesPath() / (name + ".png")).string())));
        return ImageResource(name, bundle.bundle());
    }

    // The view is never shown, so adjustSize() has to give it its own size before it is grabbed.
    static QImage drawn(QWidget& view) {
        view.adjustSize();
        return view.grab().toImage();
    }

    QApplication& application = test::offscreenApplication();
    test::ResourceBundle bundle;
};

TEST_F(IconResourceTest, ValuesAreEqualOnlyWithinOneCase) {
    // The image and the symbol share the name "Zel", so only the case can tell them apart below.
    const auto zelImage = IconResource::assetCatalog(ImageResource("Zel", bundle.bundle()));
    const auto zelSymbol = IconResource::systemSymbol("Zel");
    const std::hash<IconResource> hash;

    EXPECT_EQ(IconResource::systemSymbol("gearshape"), IconResource::systemSymbol("gearshape"));
    EXPECT_EQ(hash(IconResource::systemSymbol("gearshape")), hash(IconResource::systemSymbol("gearshape")));
    EXPECT_NE(IconResource::systemSymbol("gearshape"), IconResource::systemSymbol("cube"));
    EXPECT_EQ(zelImage, IconResource::assetCatalog(ImageResource("Zel", bundle.bundle())));
    EXPECT_EQ(hash(zelImage), hash(IconResource::assetCatalog(ImageResource("Zel", bundle.bundle()))));
    EXPECT_NE(zelImage, IconResource::assetCatalog(ImageResource("Cube", bundle.bundle())));

    EXPECT_NE(zelSymbol, zelImage) << "a symbol and an image are never equal";
    EXPECT_NE(hash(zelSymbol), hash(zelImage)) << "the case is part of the hash";
}

TEST_F(IconResourceTest, AnImageFillsSixteenPointsWhateverItsSizeAndShape) {
    // A wide, a tiny and a tall image. Kept in proportion, 40x10 would cover just 16x4 and leave
    // rows empty; stretched, its 20 red columns become 8 of 16, so the samples at 4 and 11 stay
    // clear of the join.
    for (const QSize size : {QSize(40, 10), QSize(4, 4), QSize(64, 96)}) {
        const auto view = IconResource::assetCatalog(writeSplitImage("Split", size)).view();
        const QImage image = drawn(*view);
        const std::string shape = std::to_string(size.width()) + "x" + std::to_string(size.height());
        ASSERT_EQ(image.size(), QSize(16, 16)) << shape;
        // Every row is covered edge to edge, red to blue; the middle columns may blend the two.
        const struct {
            int column;
            Qt::GlobalColor color;
        } samples[] = {{0, Qt::red}, {4, Qt::red}, {11, Qt::blue}, {15, Qt::blue}};
        for (int y = 0; y < 16; ++y) {
            for (const auto& sample : samples) {
                EXPECT_EQ(image.pixelColor(sample.column, y), QColor(sample.color))
                    << shape << " at " << sample.column << "," << y;
            }
        }
    }
}

TEST_F(IconResourceTest, AMissingImageLeavesAnEmptyFrame) {
    const auto view = IconResource::assetCatalog(ImageResource("Missing", bundle.bundle())).view();
    EXPECT_EQ(drawn(*view).size(), QSize(16, 16));
    // The cast is unchecked and relies on the view being a QLabel.
    EXPECT_TRUE(static_cast<QLabel&>(*view).pixmap().isNull());
}

TEST_F(IconResourceTest, ASymbolTakesTheSizeOfTheTextAroundIt) {
    // The application's font is the process's: the tests after this one draw in the font they started with.
    struct FontRestore {
        const QFont font = QApplication::font();
        // A destructor restores the font even when an ASSERT leaves the test early.
        ~FontRestore() { QApplication::setFont(font); }
    } restore;
    for (const int pointSize : {10, 13, 24}) {
        QFont font = QApplication::font();
        font.setPointSize(pointSize);
        QApplication::setFont(font);
        const auto view = IconResource::systemSymbol("gearshape").view();
        // The expected side comes from the view's own font, so it follows each point size without
        // fixed numbers.
        const int textHeight = view->fontMetrics().height();

        const QPixmap symbol = static_cast<QLabel&>(*view).pixmap();
        ASSERT_FALSE(symbol.isNull()) << pointSize;
        EXPECT_EQ(symbol.size(), QSize(textHeight, textHeight)) << pointSize;
        EXPECT_EQ(view->sizeHint(), symbol.size()) << "no size of its own";
    }
    // An unknown symbol name still gives a view, one with no pixmap.
    EXPECT_TRUE(static_cast<QLabel&>(*IconResource::systemSymbol("no.such.symbol").view()).pixmap().isNull());
}

}  // namespace
}  // namespace vell
