#pragma once
// The fixture of the demo's window tests: the test program stands beside a
// private copy of the sample tables, the main window is shown, and every
// message the program reports is collected.
#include "DemoSupport.h"
#include "GridForm.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

// Runs the test program as if it stood beside a Data folder of its own: the
// windows compute the folder from the program's path.
class DemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        // The demo reads "Data" beside the program file; the test program
        // lives in the build tree, so give it a private copy there.
        DataDir = DataDirectory();
        QDir().mkpath(DataDir);
        const QString source =
            QStringLiteral(CELLARIS_SAMPLE_DATA) + QStringLiteral("/cellaris.sqlite");
        QFile::remove(DataDir + QStringLiteral("/cellaris.sqlite"));
        ASSERT_TRUE(QFile::copy(source, DataDir + QStringLiteral("/cellaris.sqlite")));
        Messages.clear();
        Application()->MessageSink = [this](const String& m) { Messages << m; };
        Form = new TForm_GridMain(nullptr);
        Form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form->Widget()));
        QTest::qWait(20);
    }
    void TearDown() override {
        Free(Form);
        Application()->MessageSink = nullptr;
        QDir(DataDir).removeRecursively();
    }

    template <class T> T* Find(const char* name) {
        return qobject_cast<T*>(Form->FindComponent(QString::fromLatin1(name)));
    }
    // The window that opens modally while `action` runs: its position, then
    // it is closed.
    // Where the window `action` opens (modally) stands, read once it has
    // been active for a while, and closed then. A slow build (the sanitizer
    // one) takes longer than that to show it: the check waits for it.
    QPoint OpenedWindowPosition(const std::function<void()>& action) {
        QPoint where(-1, -1);
        QElapsedTimer since;
        since.start();
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            TCustomForm* active = Screen()->ActiveForm();
            if (since.elapsed() < 300 || !active || active == Form) return;
            poll.stop();
            where = QPoint(active->Left(), active->Top());
            active->Close();
        });
        poll.start();
        action();
        poll.stop();
        return where;
    }

    QTemporaryDir Dir;
    String DataDir;
    TForm_GridMain* Form = nullptr;
    QStringList Messages;
};
