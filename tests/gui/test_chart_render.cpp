// The chart canvas on a real QPainter under the offscreen platform: the pixel
// rules of fills and lines, and probe pixels of the rendered charts in flat
// areas (bands, grid lines, trend lines, the window background), at 1x and 2x.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QtTest>

#include "kestova/charts/chart.h"
#include "kestova/render/qpainter_canvas.h"

using namespace kestova;

namespace {

const QColor kPink(0xFF, 0xE6, 0xE6), kRose(0xF5, 0xDC, 0xDC), kLilac(0xE6, 0xE6, 0xFF),
    kLavender(0xDC, 0xDC, 0xF5), kGrid(0xC8, 0xC8, 0xFF), kRedLine(0xFF, 0x78, 0x78);
const QColor kWhite(Qt::white), kBlack(Qt::black);

std::vector<std::string> ToLines(const QStringList& list) {
    std::vector<std::string> lines;
    for (const QString& s : list) lines.push_back(s.toStdString());
    return lines;
}

QString Name(const QColor& c) { return c.name(QColor::HexRgb).toUpper(); }

}  // namespace

class TestChartRender : public QObject {
    Q_OBJECT

private slots:
    void pixelRules_data();
    void pixelRules();
    void probes_data();
    void probes();
    void gridStaysCrispOnDenserScreens();
    void digitsStayInsideTheirCells();
    void gameWithoutChartLeavesTheBackground();
};

// One operation drawn in black on white; the listed pixels must be black, the
// others listed white.
void TestChartRender::pixelRules_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QList<QPoint>>("set");
    QTest::addColumn<QList<QPoint>>("clear");
    QTest::newRow("fill excludes its right and bottom edge")
        << "fill 2 3 6 8" << QList<QPoint>{{2, 3}, {5, 7}}
        << QList<QPoint>{{6, 7}, {5, 8}, {1, 3}, {2, 2}};
    QTest::newRow("empty fill draws nothing")
        << "fill 6 3 2 8" << QList<QPoint>{} << QList<QPoint>{{2, 3}, {4, 5}, {6, 3}};
    QTest::newRow("line to the right stops before its end")
        << "line 10 10 20 10" << QList<QPoint>{{10, 10}, {19, 10}}
        << QList<QPoint>{{20, 10}, {9, 10}, {15, 11}};
    QTest::newRow("line to the left stops before its end")
        << "line 20 12 10 12" << QList<QPoint>{{20, 12}, {11, 12}}
        << QList<QPoint>{{10, 12}, {21, 12}};
    QTest::newRow("line down stops before its end")
        << "line 3 10 3 20" << QList<QPoint>{{3, 10}, {3, 19}}
        << QList<QPoint>{{3, 20}, {2, 15}, {4, 15}};
    QTest::newRow("line up stops before its end")
        << "line 5 20 5 10" << QList<QPoint>{{5, 20}, {5, 11}} << QList<QPoint>{{5, 10}};
    QTest::newRow("diagonal line stops before its end")
        << "line 0 0 5 5" << QList<QPoint>{{0, 0}, {2, 2}, {4, 4}} << QList<QPoint>{{5, 5}, {1, 0}};
    QTest::newRow("line of no length draws nothing")
        << "line 7 7 7 7" << QList<QPoint>{} << QList<QPoint>{{7, 7}};
}

void TestChartRender::pixelRules() {
    QFETCH(QString, operation);
    QFETCH(QList<QPoint>, set);
    QFETCH(QList<QPoint>, clear);
    QImage image(30, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        CQPainterCanvas canvas(painter);
        const QStringList p = operation.split(' ');
        const int a = p[1].toInt(), b = p[2].toInt(), c = p[3].toInt(), d = p[4].toInt();
        if (p[0] == "fill") {
            canvas.FillRect(a, b, c, d, 0x000000);
        } else {
            canvas.SelectPen(0x000000, 1);
            canvas.MoveTo(a, b);
            canvas.LineTo(c, d);
        }
    }
    for (const QPoint& pt : set) QCOMPARE(Name(image.pixelColor(pt)), Name(kBlack));
    for (const QPoint& pt : clear) QCOMPARE(Name(image.pixelColor(pt)), Name(kWhite));
}

void TestChartRender::probes_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QPoint>("pixel");
    QTest::addColumn<QColor>("expected");
    const QColor window = ChartBackgroundColor();
    const QStringList none;
    QTest::newRow("super lotto pink band") << "" << none << QPoint(10, 30) << kPink;
    QTest::newRow("super lotto rose band") << "" << none << QPoint(138, 30) << kRose;
    QTest::newRow("super lotto lilac back band") << "" << none << QPoint(502, 30) << kLilac;
    QTest::newRow("super lotto lavender back band") << "" << none << QPoint(586, 30) << kLavender;
    QTest::newRow("super lotto label column") << "" << none << QPoint(688, 30) << kLilac;
    QTest::newRow("first vertical grid line") << "" << none << QPoint(5, 30) << kGrid;
    QTest::newRow("horizontal grid line") << "" << none << QPoint(10, 19) << kGrid;
    QTest::newRow("horizontal line's last pixel") << "" << none << QPoint(663, 19) << kGrid;
    QTest::newRow("horizontal line ends before 664") << "" << none << QPoint(664, 19) << kLilac;
    QTest::newRow("grid closes at 523") << "" << none << QPoint(10, 523) << kGrid;
    QTest::newRow("last cell above the closing line") << "" << none << QPoint(10, 522) << kPink;
    QTest::newRow("below the grid is the window") << "" << none << QPoint(10, 525) << window;
    QTest::newRow("super lotto ends at 691") << "" << none << QPoint(691, 30) << window;
    QTest::newRow("right of the chart is the window") << "" << none << QPoint(800, 300) << window;
    QTest::newRow("double color ball grid line at 691")
        << "ssq" << none << QPoint(691, 30) << kGrid;
    QTest::newRow("double color ball lavender band")
        << "ssq" << none << QPoint(688, 30) << kLavender;
    QTest::newRow("3d grid's last line") << "3d" << none << QPoint(425, 30) << kGrid;
    QTest::newRow("3d plain lilac area") << "3d" << none << QPoint(600, 300) << kLilac;
    QTest::newRow("pick-5 lilac right of the grid") << "p5" << none << QPoint(660, 30) << kLilac;
    QTest::newRow("pick-5 lilac below the grid") << "p5" << none << QPoint(10, 530) << kLilac;
    QTest::newRow("pick-5 rose second position") << "p5" << none << QPoint(140, 30) << kRose;
    QTest::newRow("pick-5 grid line at 13 pixels") << "p5" << none << QPoint(18, 30) << kGrid;
    // Two rows with 01 in slot 0: a vertical trend line 2 pixels wide centred
    // on x = 13 between the rows' texts.
    const QStringList twoRows{"01 02 03 04 05 06 07", "01 02 03 04 05 06 07"};
    QTest::newRow("trend line left pixel") << "" << twoRows << QPoint(12, 35) << kRedLine;
    QTest::newRow("trend line right pixel") << "" << twoRows << QPoint(13, 35) << kRedLine;
    QTest::newRow("left of the trend line") << "" << twoRows << QPoint(11, 35) << kPink;
    QTest::newRow("right of the trend line") << "" << twoRows << QPoint(14, 35) << kPink;
}

void TestChartRender::probes() {
    QFETCH(QString, sql);
    QFETCH(QStringList, lines);
    QFETCH(QPoint, pixel);
    QFETCH(QColor, expected);
    bool drawn = false;
    const QImage image =
        RenderChartImage(sql.toStdString(), ToLines(lines), QSize(1011, 541), &drawn);
    QVERIFY(drawn);
    QCOMPARE(image.size(), QSize(1011, 541));
    QCOMPARE(Name(image.pixelColor(pixel)), Name(expected));
}

// At a device pixel ratio of 2 every logical pixel is a 2x2 block: the grid
// line at x = 5 covers device columns 10 and 11 only, with no blended edge.
// At 1.5 no pixel is blended either.
void TestChartRender::gridStaysCrispOnDenserScreens() {
    const QImage image = RenderChartImage("", {}, QSize(1011, 541), nullptr, Qt::white, 2.0);
    QCOMPARE(image.size(), QSize(2022, 1082));
    const int y = 60;
    QCOMPARE(Name(image.pixelColor(10, y)), Name(kGrid));
    QCOMPARE(Name(image.pixelColor(11, y)), Name(kGrid));
    QCOMPARE(Name(image.pixelColor(12, y)), Name(kPink));
    QCOMPARE(Name(image.pixelColor(9, y)), Name(kWhite));
    // Horizontal line at y = 19: device rows 38 and 39.
    QCOMPARE(Name(image.pixelColor(40, 38)), Name(kGrid));
    QCOMPARE(Name(image.pixelColor(40, 39)), Name(kGrid));
    QCOMPARE(Name(image.pixelColor(40, 40)), Name(kPink));
    QCOMPARE(Name(image.pixelColor(40, 37)), Name(kPink));
    // Bands and the grid line between them meet without a blended column.
    QCOMPARE(Name(image.pixelColor(2 * 131 - 1, y)), Name(kPink));
    QCOMPARE(Name(image.pixelColor(2 * 131, y)), Name(kGrid));
    QCOMPARE(Name(image.pixelColor(2 * 131 + 1, y)), Name(kGrid));
    QCOMPARE(Name(image.pixelColor(2 * 131 + 2, y)), Name(kRose));

    // At 1.5 the grid lines fall on whole device pixels too: a row through
    // empty cells (left of the row labels, below the header) holds only band,
    // grid and background colours.
    const QImage odd = RenderChartImage("", {}, QSize(1011, 541), nullptr, Qt::white, 1.5);
    const QSet<QString> flat{Name(kPink),     Name(kRose), Name(kLilac),
                             Name(kLavender), Name(kGrid), Name(kWhite)};
    for (int x = 0; x < 990; ++x)
        QVERIFY2(flat.contains(Name(odd.pixelColor(x, 45))), qPrintable(QString::number(x)));
    for (int yy = 30; yy < odd.height(); ++yy)
        QVERIFY2(flat.contains(Name(odd.pixelColor(15, yy))), qPrintable(QString::number(yy)));
}

// The header texts and the numbers sit inside their cells: every strongly red
// pixel of a cell's text lies in that cell (text at 1 right of the cell's left,
// 2 below a header cell's top, 1 below a data cell's top).
void TestChartRender::digitsStayInsideTheirCells() {
    const QImage image =
        RenderChartImage("", {"01 02 03 04 05 06 07"}, QSize(1011, 541), nullptr, Qt::white);
    auto redPixelsIn = [&](const QRect& area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                n += c.red() > 200 && c.green() < 110 && c.blue() < 110;
            }
        return n;
    };
    // Header "01": cell x 5..19, y 5..19; data row 0's "01": y 19..33.
    const QRect headerCell(6, 6, 13, 13);
    const QRect dataCell(6, 20, 13, 13);
    QVERIFY(redPixelsIn(headerCell) > 20);
    QVERIFY(redPixelsIn(dataCell) > 20);
    // Nothing red strays between the two rows' texts or left of the cells.
    QCOMPARE(redPixelsIn(QRect(0, 0, 6, 60)), 0);
    QCOMPARE(redPixelsIn(QRect(6, 0, 13, 6)), 0);
    int outside = 0;
    for (int x = 6; x < 19; ++x) {
        const QColor c = image.pixelColor(x, 19);
        outside += c.red() > 200 && c.green() < 110;
    }
    QCOMPARE(outside, 0);
}

void TestChartRender::gameWithoutChartLeavesTheBackground() {
    bool drawn = true;
    const QImage image = RenderChartImage("select * from 7xc", {"01 02 03"}, QSize(200, 100),
                                          &drawn, QColor(0x123456));
    QVERIFY(!drawn);
    QImage plain(200, 100, QImage::Format_RGB32);
    plain.fill(QColor(0x123456));
    QCOMPARE(image, plain);
}

QTEST_MAIN(TestChartRender)
#include "test_chart_render.moc"
