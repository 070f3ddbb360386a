// Window position and grid layout memory in "forms.ini".

#include "common/tpvformutils.h"
#include "config/tpvconfig.h"
#include "platform/ini/inifile.h"

#include <QDialog>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

using namespace pv;

namespace {

// Each test gets a forms.ini path in its own temporary folder. window() makes a top-level widget
// named TfPrueba, which is the ini section its settings go under, at a default 500 by 300 that
// shows whether stored sizes were applied.
class FormUtilsTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    QString file = folder.filePath(QStringLiteral("forms.ini"));

    std::unique_ptr<QWidget> window() {
        auto w = std::make_unique<QWidget>();
        w->setObjectName(QStringLiteral("TfPrueba"));
        w->resize(500, 300);
        return w;
    }
};

TEST_F(FormUtilsTest, PositionRoundTrip) {
    auto w = window();
    w->move(40, 30);
    w->resize(640, 420);
    // The second argument is a layout version, stored as Ver next to the geometry; max is written
    // false for a window that isn't maximised.
    TpvFormUtils(file).SaveFormPosition(w.get(), 2);
    IniFile ini(file);
    EXPECT_EQ(ini.readInteger(QStringLiteral("TfPrueba"), QStringLiteral("Ver"), 0), 2);
    EXPECT_EQ(ini.readInteger(QStringLiteral("TfPrueba"), QStringLiteral("width"), 0), 640);
    EXPECT_FALSE(ini.readBool(QStringLiteral("TfPrueba"), QStringLiteral("max"), true));

    auto again = window();
    // Loading with the same version applies both size and position.
    TpvFormUtils(file).LoadFormPosition(again.get(), 2);
    EXPECT_EQ(again->size(), QSize(640, 420));
    EXPECT_EQ(again->pos(), QPoint(40, 30));
}

TEST_F(FormUtilsTest, AnOlderLayoutIsIgnoredButMaximisedAlwaysWins) {
    IniFile ini(file);
    // A stored Ver of 1 is lower than the 2 the window asks for, so width and height are skipped,
    // but a stored max flag is still honoured.
    ini.writeInteger(QStringLiteral("TfPrueba"), QStringLiteral("Ver"), 1);
    ini.writeInteger(QStringLiteral("TfPrueba"), QStringLiteral("width"), 700);
    ini.writeInteger(QStringLiteral("TfPrueba"), QStringLiteral("height"), 400);
    auto w = window();
    TpvFormUtils(file).LoadFormPosition(w.get(), 2);
    EXPECT_EQ(w->size(), QSize(500, 300)) << "version 1 is older than the window's 2";
    ini.writeBool(QStringLiteral("TfPrueba"), QStringLiteral("max"), true);
    TpvFormUtils(file).LoadFormPosition(w.get(), 2);
    EXPECT_TRUE(w->windowState() & Qt::WindowMaximized);
}

TEST_F(FormUtilsTest, SizesLargerThanTheScreenAreNotApplied) {
    IniFile ini(file);
    ini.writeInteger(QStringLiteral("TfPrueba"), QStringLiteral("Ver"), 1);
    // A width of 100000 can't fit the screen, so the size is left alone, the usable height
    // included.
    ini.writeInteger(QStringLiteral("TfPrueba"), QStringLiteral("width"), 100000);
    ini.writeInteger(QStringLiteral("TfPrueba"), QStringLiteral("height"), 400);
    auto w = window();
    TpvFormUtils(file).LoadFormPosition(w.get(), 1);
    EXPECT_EQ(w->size(), QSize(500, 300));
}

TEST_F(FormUtilsTest, GridColumnsRoundTripInChunks) {
    auto w = window();
    // Forty long titles make the saved header state big enough to need splitting; a 500-byte piece
    // is read back as a 1000-character string, two characters per byte.
    QStandardItemModel model(2, 40);
    for (int c = 0; c < 40; ++c)
        model.setHeaderData(c, Qt::Horizontal, QStringLiteral("Columna con un título largo %1").arg(c));
    QTableView grid(w.get());
    grid.setObjectName(QStringLiteral("DbgLista"));
    grid.setModel(&model);
    grid.horizontalHeader()->resizeSection(3, 222);
    grid.setColumnHidden(5, true);
    grid.horizontalHeader()->moveSection(0, 7);
    // Keys are the grid's object name plus a suffix inside the window's section, so the grid needs
    // a name.
    TpvFormUtils(file).SaveGridColumns(w.get(), &grid, 3);
    IniFile ini(file);
    const int chunks = ini.readInteger(QStringLiteral("TfPrueba"), QStringLiteral("DbgLista_Num"), 0);
    EXPECT_GT(chunks, 1) << "the layout is written in 500-byte pieces";
    EXPECT_EQ(ini.readString(QStringLiteral("TfPrueba"), QStringLiteral("DbgLista_1")).size(), 1000);

    auto other = window();
    QTableView fresh(other.get());
    fresh.setObjectName(QStringLiteral("DbgLista"));
    fresh.setModel(&model);
    // A new view of the same model gets back the width, the hidden flag and the column order,
    // because version 3 matches what was saved.
    TpvFormUtils(file).LoadGridColumns(other.get(), &fresh, 3);
    EXPECT_EQ(fresh.horizontalHeader()->sectionSize(3), 222);
    EXPECT_TRUE(fresh.isColumnHidden(5));
    EXPECT_EQ(fresh.horizontalHeader()->visualIndex(0), 7);

    QTableView newer(other.get());
    newer.setObjectName(QStringLiteral("DbgLista"));
    newer.setModel(&model);
    TpvFormUtils(file).LoadGridColumns(other.get(), &newer, 4);
    EXPECT_FALSE(newer.isColumnHidden(5)) << "a layout saved for version 3 is ignored by version 4";
}

TEST_F(FormUtilsTest, AnUnwritableFileIsIgnored) {
    auto w = window();
    TpvFormUtils utils(folder.filePath(QStringLiteral("no/such/forms.ini")));
    // Neither call may throw when the file can't be written or read.
    EXPECT_NO_THROW(utils.SaveFormPosition(w.get(), 1));
    EXPECT_NO_THROW(utils.LoadFormPosition(w.get(), 1));
}

// However a dialog goes away, its size and its grid's columns are kept for the next time.
TEST(WindowStateTest, EveryWayOfClosingADialogSavesItsState) {
    QTemporaryDir folder;
    // The configuration built on the temporary folder decides where forms.ini lives; the file is
    // read back from its PathExe.
    TpvConfig config(folder.path());
    const struct {
        const char* way;
        std::function<void(QDialog&)> close;
    } ways[] = {
        {"Aceptar", [](QDialog& d) { d.accept(); }},
        {"Cancelar", [](QDialog& d) { d.reject(); }},
        {"Esc", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"close box", [](QDialog& d) { d.close(); }},
        {"a choice that ends the dialog", [](QDialog& d) { d.done(2); }},
    };
    int width = 400;
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        // Each way of closing uses a new width, so a value left by the previous round can't pass
        // the check.
        width += 10;
        QStandardItemModel model(2, 2);
        QDialog dialog;
        dialog.setObjectName(QStringLiteral("TfRecuerda"));
        auto* grid = new QTableView(&dialog);
        grid->setObjectName(QStringLiteral("Grid"));
        grid->setModel(&model);
        // Given the layout version and the grids to track. The file is read right after closing,
        // so the state must be written at close time on every route, Esc and the close box
        // included.
        rememberWindowState(&dialog, 1, {grid});
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        dialog.resize(width, 300);
        // The column width changes each round as well: 410 / 4 = 102, then 420 / 4 = 105, and so
        // on.
        grid->horizontalHeader()->resizeSection(1, width / 4);
        w.close(dialog);
        EXPECT_FALSE(dialog.isVisible());

        const IniFile ini(config.PathExe + QStringLiteral("forms.ini"));
        EXPECT_EQ(ini.readInteger(QStringLiteral("TfRecuerda"), QStringLiteral("width"), 0), width);
        EXPECT_EQ(ini.readInteger(QStringLiteral("TfRecuerda"), QStringLiteral("Grid_Num"), 0), 1);

        QDialog again;
        again.setObjectName(QStringLiteral("TfRecuerda"));
        auto* againGrid = new QTableView(&again);
        againGrid->setObjectName(QStringLiteral("Grid"));
        againGrid->setModel(&model);
        // The second dialog, with the same object names, takes its size and column widths at show
        // time from what the first one wrote.
        rememberWindowState(&again, 1, {againGrid});
        again.show();
        EXPECT_EQ(again.width(), width);
        EXPECT_EQ(againGrid->horizontalHeader()->sectionSize(1), width / 4);
        again.hide();
    }
}

// A grid opens with each column as wide as its title and the rows in view, within a limit.
TEST(WindowStateTest, GridsOpenWithColumnsFittedToTitlesAndContents) {
    QStandardItemModel model(3, 3);
    model.setHorizontalHeaderLabels(
        {QStringLiteral("Apellidos y nombre"), QStringLiteral("Doc."), QStringLiteral("Observaciones")});
    const QString name = QStringLiteral("NÚÑEZ MUÑOZ DE LA FUENTE, JOSÉ MARÍA");
    model.setItem(0, 0, new QStandardItem(name));
    model.setItem(1, 2, new QStandardItem(QString(400, QChar(u'x'))));
    QTableView grid;
    grid.setModel(&model);
    grid.resize(600, 300);
    grid.show();
    // With a limit of 360, the name column grows to fit its text, the empty Doc. column fits its
    // short title, and the 400-character note is capped at exactly 360.
    fitColumnsToContents(&grid, 360);
    const QFontMetrics metrics(grid.font());
    EXPECT_GE(grid.columnWidth(0), metrics.horizontalAdvance(name)) << "the name is not cut";
    EXPECT_LT(grid.columnWidth(1), 80) << "an empty column takes its title's width";
    EXPECT_EQ(grid.columnWidth(2), 360) << "no wider than the limit";
}

// A grid that owns its model (a QTableWidget) resets it as it is destroyed: remembering its
// window's state must not make that reset reach the half-destroyed grid.
TEST(WindowStateTest, AWindowWithATableWidgetClosesCleanly) {
    auto window = std::make_unique<QDialog>();
    window->setObjectName(QStringLiteral("Ventana"));
    auto* grid = new QTableWidget(2, 2, window.get());
    grid->setObjectName(QStringLiteral("Rejilla"));
    // Set up before the item is added, so the grid's own model holds content when the window is
    // destroyed.
    pv::rememberWindowState(window.get(), 1, {grid});
    grid->setItem(0, 0, new QTableWidgetItem(QStringLiteral("uno")));
    // Resetting the pointer destroys the dialog, and with it the grid and its own model, while the
    // remembered state is still attached.
    EXPECT_NO_FATAL_FAILURE(window.reset());
}

} // namespace
