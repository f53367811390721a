#pragma once

#include <QHash>
#include <QString>

// Where secrets outlive the run: the system keyring, or a stand-in in tests.
class SecretStore {
public:
    enum class Result { Done, NotFound, Unreachable };

    virtual ~SecretStore() = default;
    virtual Result read(const QString& key, QString& secret) = 0;
    virtual Result write(const QString& key, const QString& secret) = 0;
};

// The system keyring (a secret service, KWallet, ...), entries under the
// service name of the application title. Each call waits for the keyring's
// answer in a nested event loop, as the synchronous SMTP calls wait for the
// server; a keyring that asks the user to unlock it keeps the call waiting.
// Nothing is ever written in plain text when no keyring answers.
class SystemKeyring : public SecretStore {
public:
    Result read(const QString& key, QString& secret) override;
    Result write(const QString& key, const QString& secret) override;
};

// Passwords of mail-server accounts, by host and user name. They are kept in
// the secret store; where it cannot be reached, the user is asked once per
// run in a masked box and the answer is held in memory only. Passwords never
// go to a file, the log or the screen from here.
class Passwords {
public:
    explicit Passwords(SecretStore& store);

    // The password for user at host: known from earlier in this run, else
    // from the store, else asked for (and then kept in the store when it can
    // be reached). Empty when user is empty or the user cancels the box.
    QString password(const QString& host, const QString& user);

    // A password the user typed: used for the rest of the run and kept in the
    // store when it can be reached.
    void remember(const QString& host, const QString& user, const QString& password);

private:
    static QString key(const QString& host, const QString& user);

    SecretStore& m_store;
    QHash<QString, QString> m_known;
};
