#pragma once
// Link keys (INDENT's layout: yyyymmdd, seconds of the day in 5 digits,
// hundredths in 2) that are unique across workstations. A document's
// INDENT and a line's RECORD are taken while the line table's file lock
// is held, a lock every workstation takes for this, and the record that
// holds the key is appended before the lock goes. A key is refused when
// the lines already hold it (as a document's INDENT, or as RECORD of the
// same document) or when it is not above the newest key the documents and
// lines hold, so a station whose clock runs behind cannot repeat a key
// another issued; a refused key moves on by one hundredth.

#include <functional>
#include <string>

namespace wb {

class WorkArea;

// Takes the key and runs `append(key)` (which appends and writes the
// record holding it) under the lock of `lines`: a document's INDENT when
// `document` is empty, else a RECORD of the document with that INDENT.
// Document and line keys come from one rising sequence. Waits for the
// lock without limit. Returns the key.
std::string takeLinkKey(WorkArea& lines, WorkArea& documents, const std::string& document,
                        const std::function<void(const std::string&)>& append);

// The key one hundredth after `key` (carrying into the seconds and the
// day). REQUIRES: a 15-character key of INDENT's layout.
std::string nextLinkKey(const std::string& key);

}  // namespace wb
