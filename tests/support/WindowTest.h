#pragma once

#include "TestPlatform.h"
#include "TestStore.h"

#include "app/Form1.h"

#include <QAbstractButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>
#include <utility>

// What the window tests share: a fresh folder, an empty settings store and a test platform for every
// test function, and the real window started over them.
class WindowTest : public QObject
{
protected:
    // For init(): everything fresh.
    void prepare()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        clearStore();
        m_platform = std::make_unique<TestPlatform>();
    }
    // For cleanup().
    void finish() { m_form.reset(); }

    // Starts the window as the program does, with the given folder beside "the program".
    Form1& startWindow(const QString& programFolder, const QString& supportAddress)
    {
        m_form = std::make_unique<Form1>(*m_platform, Form1Settings { programFolder, supportAddress, QString() });
        m_form->Form_Load();
        m_form->show();
        return *m_form;
    }

    template <typename T> T* control(const char* name) const
    {
        return m_form->findChild<T*>(QString::fromLatin1(name));
    }
    // The list's items, each without the test folder's path.
    QStringList listedNames() const
    {
        const auto* list = control<FileListView>("ListView1");
        QStringList names;
        for (int index = 1; index <= list->count(); ++index)
            names << list->itemText(index).mid(m_dir->path().size() + 1);
        return names;
    }
    void click(const char* name) { QTest::mouseClick(control<QAbstractButton>(name), Qt::LeftButton); }
    bool isSelected(int option) const
    {
        return control<QAbstractButton>(qPrintable(QStringLiteral("Option%1").arg(option)))->isChecked();
    }

    // Runs `action` once while an "Add All JSON File(s) In Folder" scan of `folder` yields, as a user
    // acting meanwhile would.
    void duringFolderScan(const QString& folder, const std::function<void()>& action)
    {
        bool done = false;
        m_platform->folderChoices << folder;
        m_platform->onYield = [&](int) {
            if (!std::exchange(done, true))
                action();
        };
        click("PushButton9");
        m_platform->onYield = nullptr;
        QVERIFY2(done, "the scan did not yield");
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TestPlatform> m_platform;
    std::unique_ptr<Form1> m_form;
};
