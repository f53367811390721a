/*
 * Turns the keychain library's asynchronous jobs into blocking calls and puts a per-run cache in
 * front of the store. A password is looked up in the cache, then in the store, and only then asked
 * for; one found or typed is cached under a key made of user and host. The result of the store's
 * read decides the rest: after a missing entry the typed password is stored, while an unreachable
 * store is not written to.
 */
#include "keyring.h"

#include "application.h"
#include "prompts.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

namespace {

SecretStore::Result resultOf(const QKeychain::Job& job)
{
    switch (job.error()) {
    case QKeychain::NoError: return SecretStore::Result::Done;
    case QKeychain::EntryNotFound: return SecretStore::Result::NotFound;
    default: return SecretStore::Result::Unreachable;
    }
}

// Starts the job and waits for its answer. The job is deleted by its own
// auto-delete after finished() returns.
void runToEnd(QKeychain::Job& job)
{
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
}

} // namespace

SecretStore::Result SystemKeyring::read(const QString& key, QString& secret)
{
    QKeychain::ReadPasswordJob job(Application::title());
    // The job is a local object, so it must not delete itself after finishing; its error and text
    // are read once the loop has ended.
    job.setAutoDelete(false);
    job.setKey(key);
    runToEnd(job);
    const Result result = resultOf(job);
    if (result == Result::Done)
        secret = job.textData();
    return result;
}

SecretStore::Result SystemKeyring::write(const QString& key, const QString& secret)
{
    QKeychain::WritePasswordJob job(Application::title());
    job.setAutoDelete(false);
    job.setKey(key);
    job.setTextData(secret);
    runToEnd(job);
    return resultOf(job);
}

Passwords::Passwords(SecretStore& store) : m_store(store) {}

QString Passwords::password(const QString& host, const QString& user)
{
    if (user.isEmpty())
        return {};
    const QString k = key(host, user);
    if (const auto known = m_known.constFind(k); known != m_known.constEnd())
        return *known;

    QString secret;
    const SecretStore::Result stored = m_store.read(k, secret);
    if (stored != SecretStore::Result::Done) {
        secret = Application::prompts().password(QStringLiteral("Password for %1 at %2").arg(user, host));
        // A cancelled box is not cached, so the next call asks again.
        if (secret.isEmpty())
            return {};
        if (stored == SecretStore::Result::NotFound)
            m_store.write(k, secret);
    }
    m_known.insert(k, secret);
    return secret;
}

void Passwords::remember(const QString& host, const QString& user, const QString& password)
{
    if (user.isEmpty() || password.isEmpty())
        return;
    const QString k = key(host, user);
    // Cached whatever the store answers, so the password serves the rest of this run.
    m_known.insert(k, password);
    m_store.write(k, password);
}

// A user name may itself hold an '@'; a host name never does.
QString Passwords::key(const QString& host, const QString& user)
{
    // User "a@b" at host "c" gives "a@b@c"; the last '@' marks where the host begins.
    return user + QLatin1Char('@') + host;
}
