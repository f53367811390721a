#pragma once

#include <QString>

// The password of a run without a keyring, from a file only its owner can
// read: a regular file (not followed through a symbolic link) owned by the
// user who runs the command, with no access for group or others (mode 0600
// or stricter). Its first line is the password, without the line end.
struct PasswordFile {
    QString password;
    QString refusal; // why the file is not taken; empty when it is
};

PasswordFile readPasswordFile(const QString& path);
