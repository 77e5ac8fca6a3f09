// Whether the drive holding a path is attached through USB; the start-up
// keeps the settings beside a program that runs from a USB drive.
#pragma once

#include <QString>

// True when the storage device holding `path` hangs off a USB bus. False for
// network shares, memory and virtual file systems, and whenever the device
// cannot be determined.
bool IsUsbDrive(const QString &path);

// The Linux test with its inputs laid open: `mountTable` is the text of
// /proc/self/mountinfo (or of /proc/mounts), `sysfsRoot` the folder that
// stands for /sys. The path is resolved on the real file system as far as
// it exists.
bool IsUsbDriveAt(const QString &path, const QString &mountTable, const QString &sysfsRoot);
