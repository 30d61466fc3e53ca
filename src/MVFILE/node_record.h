// NODEINFO.DAT records: the byte layout of the system record and the node records, the code
// tables and the 19 node flags. Decoding never reads outside the 238 bytes; encoding writes
// only the fields it is asked to write, so every byte the console does not use goes back to
// the file exactly as it was read.
#pragma once
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "MVFILE/record_types.h"

namespace mvfile {

RecordBytes BlankRecord();  // 238 blanks, what a record past the end of the file reads as

// Little-endian fields at an offset inside a record.
int GetInt16(ConstRecordSpan rec, std::size_t offset);
int GetUint16(ConstRecordSpan rec, std::size_t offset);
std::int32_t GetInt32(ConstRecordSpan rec, std::size_t offset);
void PutInt16(RecordSpan rec, std::size_t offset, int value);  // low 16 bits, two's complement
void PutInt32(RecordSpan rec, std::size_t offset, std::int32_t value);

// A length byte above the capacity gives the whole field.
std::string GetShortString(ConstRecordSpan rec, ShortStringField field);
std::string_view ShortStringView(ConstRecordSpan rec, ShortStringField field);
// Writes the length byte and the text cut to the capacity; bytes after the text keep theirs,
// and a field that already holds the text is left as it is.
void PutShortString(RecordSpan rec, ShortStringField field, std::string_view text);

Stamp GetStamp(ConstRecordSpan rec, std::size_t offset);
void PutStamp(RecordSpan rec, std::size_t offset, Stamp stamp);
// Day number of DateToDay (1 = 01-01-1980) to its stored form and back.
int StoredDay(int consoleDay);
int ConsoleDay(int storedDay);

// Node flags 1..19. Flags 1-7 are bits 0-6 of the first flag byte, 9-15 bits 0-6 of the
// second, 17-19 bits 0-2 of the third. Flag 8 and flag 16 are kept in bit 7 of the first and
// of the second byte. Changing a flag touches its own bit only.
bool GetNodeFlag(ConstRecordSpan rec, int flag);
void PutNodeFlag(RecordSpan rec, int flag, bool on);
// The three flag bytes as one number: flag f is its bit f - 1.
std::uint32_t NodeFlagBits(ConstRecordSpan rec);
void PutFlags(RecordSpan rec, std::span<const FlagChange> changes);

NodeRecord DecodeNodeRecord(ConstRecordSpan rec);
// The same fields without a copy: valid while rec is.
NodeRecordView ViewNodeRecord(ConstRecordSpan rec);
// Writes every field of NodeRecord into rec; bytes outside those fields are left alone.
void EncodeNodeRecord(const NodeRecord& node, RecordSpan rec);
SystemRecord DecodeSystemRecord(ConstRecordSpan rec);
void EncodeSystemRecord(const SystemRecord& sys, RecordSpan rec);

// Code texts: the table's text, or, for a code outside the table, the one-character string
// of the code byte.
std::string StatusText(int code);    // 4 characters
std::string ChatText(int code);      // 4
std::string ActivityText(int code);  // 5
std::string ExtraText(int code);     // 5 (code 3: 4)
// The same without a copy.
std::string_view CodeTextView(CodeTable table, int code);

// The name of node flag 1..19 as the sysop's menu gives it ("Paging Sysop"); the flags
// without a menu item are "Flag 6", "Flag 13" and "Flag 14". Empty outside 1..19.
std::string_view NodeFlagName(int flag);

}  // namespace mvfile
