#pragma once

#include <QObject>
#include <QString>

#include <memory>

class FileOpener;
class HostFacts;
class Prompter;
class QWidget;
class TAboutBox;

// The about box as a reusable component: its owner sets the product data
// and calls Execute, which fills the form and shows it modally.
class TAboutBoxDlg : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool AuthorsButton MEMBER AuthorsButton)
    Q_PROPERTY(QString ProductName MEMBER ProductName)
    Q_PROPERTY(QString Version MEMBER Version)
    Q_PROPERTY(QString Copyright MEMBER Copyright)
    Q_PROPERTY(QString Comments1 MEMBER Comments1)
    Q_PROPERTY(QString Comments2 MEMBER Comments2)
    Q_PROPERTY(QString WebAddress MEMBER WebAddress)
    Q_PROPERTY(QString EMailAddress MEMBER EMailAddress)

public:
    explicit TAboutBoxDlg(QObject* parent = nullptr);
    ~TAboutBoxDlg() override;

    bool AuthorsButton = false;
    QString ProductName;
    QString Version;
    QString Copyright;
    QString Comments1;
    QString Comments2;
    QString WebAddress;
    QString EMailAddress;

    // The computer the system panel describes, the way links are opened and
    // where a warning about the processor goes. Defaults: this computer,
    // xdg-open and no warning.
    void setHostFacts(std::shared_ptr<HostFacts> facts);
    void setFileOpener(std::shared_ptr<FileOpener> opener);
    void setPrompter(Prompter* prompter);

    // The filled form, not yet shown; Execute shows it modally.
    std::unique_ptr<TAboutBox> CreateForm(QWidget* parent = nullptr) const;
    // True when the form was closed with OK.
    bool Execute(QWidget* parent = nullptr);

private:
    std::shared_ptr<HostFacts> m_facts;
    std::shared_ptr<FileOpener> m_opener;
    Prompter* m_prompter = nullptr;
};
