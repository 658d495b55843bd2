// What stat shows of a card entry: the mount's owner, group and permission bits, as a FAT
// mount shows them; the read-only attribute takes the write bits away; size and times from
// the entry.
#pragma once

#include <sys/stat.h>

#include "ffs2/volume.h"
#include "mountoptions.h"

void FillStat(const ffs2::EntryInfo& entry, const MountOptions& options, struct stat* st);

// A volume label names the card, not a file: the mount shows none, as tarnex lists and
// copies out none (and as a FAT mount hides its label).
bool IsVolumeLabel(const ffs2::EntryInfo& entry);

// The attributes after a chmod to `mode`: read-only when no write bit is left, every other
// bit kept.
uint8_t AttributesForMode(uint8_t attributes, mode_t mode);
