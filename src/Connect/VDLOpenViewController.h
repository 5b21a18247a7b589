#pragma once

#include "VOKViewController.h"

#include <QString>
#include <QUrl>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The "New Connection" window: the user types a host, optionally a port, and chooses TLS;
// Connect turns that into an mqtt:// or mqtts:// URL, opens it like any other URL and closes
// the window.
//
// The port is kept as typed, so that a half-typed or wrong port can be shown and refused; the
// empty text means none (the scheme's default port). Connect stays disabled, with the reason
// below the fields, while the entries would not make the URL they say: a port that is not a
// number from 1 to 65535, a host with white space or a character that would end the URL's
// authority ("/", "?", "#", "@"), or a host the URL parser refuses. Surrounding white space of
// both is ignored; a host with ":" is an IPv6 address and goes into the URL in brackets.
//
// An optional user name and password log in: they travel as the URL's user info, which the
// URL routing stores for the server before the viewer connects (a user name alone is offered
// by the viewer's credential prompt). They are never part of a window's title or description.
//
// Made by the window presenter without a description, so an open dialog is reused.
// Ownership: its window (Qt parent). Thread: GUI thread only.
class VDLOpenViewController final : public VOKViewController
{
    Q_OBJECT
    Q_PROPERTY(QString host READ host WRITE setHost NOTIFY hostChanged)
    Q_PROPERTY(QString port READ port WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(bool useTLS READ useTLS WRITE setUseTLS NOTIFY useTLSChanged)
    Q_PROPERTY(QString username READ username WRITE setUsername)
    Q_PROPERTY(QString password READ password WRITE setPassword)
    Q_PROPERTY(bool hasValidData READ hasValidData NOTIFY hasValidDataChanged)
    Q_PROPERTY(QString validationMessage READ validationMessage NOTIFY hasValidDataChanged)
    Q_PROPERTY(QString vokWindowTitle READ vokWindowTitle CONSTANT)

public:
    explicit VDLOpenViewController(QWidget *parent = nullptr);
    ~VDLOpenViewController() override;

    QString host() const { return m_host; }
    void setHost(const QString &host);
    QString port() const { return m_port; }
    void setPort(const QString &port);
    bool useTLS() const { return m_useTLS; }
    void setUseTLS(bool useTLS);
    QString username() const { return m_username; }
    void setUsername(const QString &username);
    QString password() const { return m_password; }
    void setPassword(const QString &password);

    // A host is given and the entries make a URL that leads to it; enables Connect.
    bool hasValidData() const;
    // Why the entries cannot make a URL, one reason a line; empty when they can or while no
    // host is typed yet.
    QString validationMessage() const;
    // "mqtt://host" or "mqtts://user:password@host:port" as the entries say; none when that is
    // no URL.
    std::optional<QUrl> connectionUrl() const;

    QString vokWindowTitle() const { return QStringLiteral("New Connection"); }
    WindowStyleMask vokWindowStyleMask() const override { return WindowStyle::Titled | WindowStyle::Closable; }

    // Opens the entries' URL and closes the window; does nothing while the data is not valid.
    void connect();
    // Closes the window as its close button would.
    void cancel();

Q_SIGNALS:
    void hostChanged();
    void portChanged();
    void useTLSChanged();
    void hasValidDataChanged();

private:
    void buildInterface();
    std::optional<int> portNumber() const;
    bool portIsValid() const;
    void showValidity();
    void showDefaultPort();
    void closeWindow();

    QString m_host;
    QString m_port;
    bool m_useTLS = false;
    QString m_username;
    QString m_password;
    QLineEdit *m_hostField = nullptr;
    QLineEdit *m_portField = nullptr;
    QLineEdit *m_usernameField = nullptr;
    QLineEdit *m_passwordField = nullptr;
    QCheckBox *m_tlsBox = nullptr;
    QLabel *m_messageLabel = nullptr;
    QPushButton *m_connectButton = nullptr;
};
