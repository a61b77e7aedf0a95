#include "app/program_application.h"
#include "support/window_fixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace tonkel::test {
namespace {

struct QtOption {
    std::vector<QByteArray> words;
    // Holds when the option did nothing.
    std::function<bool(MainWindow&)> ignored;
};

// Started from a terminal with Qt's own options and a word of its own, the
// program looks and runs as without them; the environment still picks the
// display.
TEST(CommandLineTest, ArgumentsChangeNothing)
{
    QTemporaryFile styleSheet;
    ASSERT_TRUE(styleSheet.open());
    styleSheet.write("QMenuBar { font-size: 40px; }");
    styleSheet.close();
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    ASSERT_NE(platform, "minimal");

    const QtOption options[] = {
        {{"-reverse"},
         [](MainWindow& form) {
             const QMenuBar& bar = *form.menuBar();
             const QList<QAction*> menus = bar.actions();
             return QGuiApplication::layoutDirection() == Qt::LeftToRight &&
                    !form.isRightToLeft() &&
                    bar.actionGeometry(menus.first()).x() < bar.actionGeometry(menus.last()).x();
         }},
        // A style sheet would hide the style's name; it has a check of its own.
        {{"-style", "windows"},
         [](MainWindow& form) {
             return QStyleFactory::keys().contains("Windows") &&
                    form.style()->name().compare("windows", Qt::CaseInsensitive) != 0;
         }},
        {{"-platform", "minimal"},
         [&](MainWindow&) { return QGuiApplication::platformName() == platform; }},
        {{"-stylesheet", styleSheet.fileName().toLocal8Bit()},
         [](MainWindow& form) { return qApp->styleSheet().isEmpty() && form.menuBar()->font().pixelSize() != 40; }},
        {{"Beenden"}, [](MainWindow&) { return QCoreApplication::arguments().size() == 1; }},
    };

    std::vector<QByteArray> words = {"tonkel"};
    for (const QtOption& option : options)
        words.insert(words.end(), option.words.begin(), option.words.end());
    std::vector<char*> argv;
    for (QByteArray& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    const ProgramApplication application(static_cast<int>(words.size()), argv.data());
    WindowFixture f;
    f.form->show();
    QCoreApplication::processEvents();
    for (const QtOption& option : options)
        EXPECT_TRUE(option.ignored(*f.form)) << option.words.front().constData();
    EXPECT_EQ(QCoreApplication::arguments(), QStringList({"tonkel"}));
}

// The program's style fetches the picture of the menu bar's button for
// items without room only when it is first drawn; drawn, it is the
// platform style's picture.
TEST(ProgramStyleTest, TheMenuBarsOverflowButtonStillShowsTheStylesPicture)
{
    char name[] = "tonkel";
    char* argv[] = {name, nullptr};
    const ProgramApplication application(1, argv);
    QMenuBar bar;
    for (int k = 0; k < 12; ++k)
        bar.addMenu(QStringLiteral("Ein recht langes Menü %1").arg(k));
    bar.resize(200, 40);
    bar.show();
    QCoreApplication::processEvents();
    auto* overflow = bar.findChild<QWidget*>(QStringLiteral("qt_menubar_ext_button"));
    ASSERT_NE(overflow, nullptr);
    EXPECT_TRUE(overflow->isVisible()) << "the items fit after all";
    const auto* button = static_cast<const QAbstractButton*>(overflow);
    const QSize size(16, 16);
    const auto* programStyle = qobject_cast<QProxyStyle*>(QApplication::style());
    ASSERT_NE(programStyle, nullptr);
    const QImage drawn = button->icon().pixmap(size).toImage();
    ASSERT_FALSE(drawn.isNull());
    EXPECT_EQ(drawn, programStyle->baseStyle()
                         ->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton)
                         .pixmap(size)
                         .toImage());
}

} // namespace
} // namespace tonkel::test

// This test makes the program's own application object, so it has no
// QApplication of the test support's.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
