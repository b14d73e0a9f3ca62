// One line of JSON that records what shredding did to one file, for a log
// the user keeps: never any of the file's data.
#pragma once

#include "digest/Shredder.h"

#include <string>
#include <vector>

// The record of one file (as the user named it) after Finish, with the passes
// asked for; a single line ending in a line feed.
std::string ShredRecordLine(const wxString& path, const Shredder::Result& result, int passesAsked);

// Whether the record file is one of the files to shred (the same file, by
// device and inode, whatever its name): appending to it would write into a
// file being destroyed, and the passes would destroy the record.
bool RecordIsAmong(const wxString& record, const std::vector<wxString>& files);

// The words for an outcome and a read-back in the record ("shredded", "matched").
const char* OutcomeKeyword(Shredder::Outcome outcome);
const char* ReadBackKeyword(Shredder::ReadBack readBack);
