/*
 * Spools the pages of a report to a file and reads them back by number. SpoolPrintJob lets
 * RecordingPrintJob record a page, then at endPage hands its drawing operations to
 * ReportSpool::add. add encodes them with Writer and writes them at end_, keeping each page's
 * start in offsets_. page(n) reads the bytes from that start to the next start (or end_) and
 * decodes them with Reader. Fonts and pens are written as indexes into fonts_ and pens_, which
 * live only in memory, so only the spool that wrote a file can read it back.
 */
#include "report_spool.h"

#include <cstring>

#include "storage/catalog/catalog.h"
#include "storage/core/file_system.h"

namespace wb {

namespace {

// A page is a run of operations: kind, then the fields the kind uses.
// Numbers are 32-bit little-endian as the machine writes them; the file
// never leaves the process that wrote it.
class Writer {
 public:
  void byte(int v) { out_.push_back(static_cast<char>(v)); }
  void number(std::int32_t v) { out_.append(reinterpret_cast<const char*>(&v), sizeof v); }
  void text(const std::string& s) {
    // Each text is a 32-bit length followed by its bytes, so "AB" takes 4 + 2 bytes.
    number(static_cast<std::int32_t>(s.size()));
    out_ += s;
  }
  const std::string& bytes() const { return out_; }

 private:
  std::string out_;
};

class Reader {
 public:
  explicit Reader(const std::string& in) : in_(in) {}
  bool good() const { return good_; }
  int byte() {
    if (!need(1)) return 0;
    return static_cast<unsigned char>(in_[at_++]);
  }
  std::int32_t number() {
    std::int32_t v = 0;
    if (!need(sizeof v)) return 0;
    std::memcpy(&v, in_.data() + at_, sizeof v);
    at_ += sizeof v;
    return v;
  }
  std::string text() {
    const std::int32_t n = number();
    // A length longer than the bytes left marks the reader bad through need, and the text comes
    // back empty.
    if (n < 0 || !need(static_cast<std::size_t>(n))) return {};
    std::string s = in_.substr(at_, static_cast<std::size_t>(n));
    at_ += static_cast<std::size_t>(n);
    return s;
  }
  bool atEnd() const { return at_ >= in_.size(); }

 private:
  // Once good_ is false it stays false, so every later read returns 0 or empty. Because at_ only
  // moves after need succeeds, at_ never passes the size and the subtraction cannot wrap.
  bool need(std::size_t n) {
    if (in_.size() - at_ < n) good_ = false;
    return good_;
  }
  const std::string& in_;
  std::size_t at_ = 0;
  bool good_ = true;
};

// Finds v with == by a linear search, appending it when new. For example, fonts A, B, A get the
// numbers 0, 1, 0.
template <class T>
int numberOf(std::vector<T>& known, const T& v) {
  for (std::size_t i = 0; i < known.size(); ++i)
    if (known[i] == v) return static_cast<int>(i);
  known.push_back(v);
  return static_cast<int>(known.size() - 1);
}

void colour(Writer& w, const Rgb& c) {
  w.number(c.red);
  w.number(c.green);
  w.number(c.blue);
}

Rgb colour(Reader& r) {
  Rgb c;
  c.red = r.number();
  c.green = r.number();
  c.blue = r.number();
  return c;
}

}  // namespace

ReportSpool::ReportSpool(std::string path) : path_(std::move(path)) {
  if (path_.empty()) return;
  fd_ = fileSystem().open(path_, kOpenReadWrite | kOpenCreate | kOpenNoWait, 0600);
  if (fd_ < 0) return;
  // Another report of the same user (another workstation) has the file:
  // emptying it would take that report's pages away.
  if (fileSystem().lockWhole(fd_, true) < 0) {
    fileSystem().close(fd_);
    fd_ = -1;
    busy_ = true;
    return;
  }
  // If truncating fails, the descriptor is kept, so ok() is false but the destructor still removes
  // the file.
  if (fileSystem().truncate(fd_, 0) < 0) failed_ = true;
}

ReportSpool::~ReportSpool() {
  if (fd_ < 0) return;
  // Removed while still held, so a file another report made since is not.
  fileSystem().remove(path_);
  fileSystem().close(fd_);
}

bool ReportSpool::add(const std::vector<PrintOp>& page) {
  if (!ok()) return false;
  Writer w;
  for (const PrintOp& op : page) {
    w.byte(static_cast<int>(op.kind));
    switch (op.kind) {
      case PrintOp::Kind::StartPage:
      case PrintOp::Kind::EndPage: break;
      case PrintOp::Kind::Text:
        w.number(op.row);
        w.number(op.col);
        w.text(op.text);
        w.number(numberOf(fonts_, op.font));
        w.byte(static_cast<int>(op.align));
        colour(w, op.colour);
        break;
      case PrintOp::Kind::Line:
        w.number(op.row);
        w.number(op.col);
        w.number(op.row2);
        w.number(op.col2);
        w.number(numberOf(pens_, op.pen));
        break;
      case PrintOp::Kind::Bitmap:
        w.number(op.row);
        w.number(op.col);
        w.number(op.width);
        w.number(op.height);
        w.text(op.text);
        break;
    }
  }
  // If the write fails, neither offsets_ nor end_ moves, so the lost page is not counted. failed_
  // then makes every later add refuse.
  if (!writeFully(fd_, w.bytes().data(), w.bytes().size(), end_)) {
    failed_ = true;
    return false;
  }
  // The start is recorded before end_ grows. Pages of 40 and 25 bytes give offsets 0 and 40 and an
  // end_ of 65, so page(1) reads bytes 40 to 65.
  offsets_.push_back(end_);
  end_ += w.bytes().size();
  return true;
}

std::vector<PrintOp> ReportSpool::page(int n) const {
  std::vector<PrintOp> ops;
  if (fd_ < 0 || n < 0 || n >= pages()) return ops;
  const std::uint64_t from = offsets_[static_cast<std::size_t>(n)];
  const std::uint64_t to = n + 1 < pages() ? offsets_[static_cast<std::size_t>(n) + 1] : end_;
  std::string bytes(static_cast<std::size_t>(to - from), '\0');
  // A page with no drawing operations has no bytes, so it decodes to an empty list without a read.
  if (!bytes.empty() && !readFully(fd_, bytes.data(), bytes.size(), from)) return ops;
  Reader r(bytes);
  // Decoding stops at the first operation cut short, and that operation is dropped.
  while (!r.atEnd() && r.good()) {
    PrintOp op;
    op.kind = static_cast<PrintOp::Kind>(r.byte());
    switch (op.kind) {
      case PrintOp::Kind::StartPage:
      case PrintOp::Kind::EndPage: break;
      case PrintOp::Kind::Text: {
        op.row = r.number();
        op.col = r.number();
        op.text = r.text();
        const int f = r.number();
        // A font number with no entry in fonts_ leaves the operation's default font.
        if (f >= 0 && f < static_cast<int>(fonts_.size())) op.font = fonts_[static_cast<std::size_t>(f)];
        op.align = static_cast<Align>(r.byte());
        op.colour = colour(r);
        break;
      }
      case PrintOp::Kind::Line: {
        op.row = r.number();
        op.col = r.number();
        op.row2 = r.number();
        op.col2 = r.number();
        const int p = r.number();
        if (p >= 0 && p < static_cast<int>(pens_.size())) op.pen = pens_[static_cast<std::size_t>(p)];
        break;
      }
      case PrintOp::Kind::Bitmap:
        op.row = r.number();
        op.col = r.number();
        op.width = r.number();
        op.height = r.number();
        op.text = r.text();
        break;
    }
    if (r.good()) ops.push_back(std::move(op));
  }
  return ops;
}

SpoolPrintJob::SpoolPrintJob(ReportSpool& spool, int dpi, int pageWidth, int pageHeight,
                             std::function<void(int)> pageDone)
    : RecordingPrintJob(dpi, pageWidth, pageHeight), spool_(spool), pageDone_(std::move(pageDone)) {}

void SpoolPrintJob::endPage() {
  if (!pageOpen_) return;
  RecordingPrintJob::endPage();
  // Only the drawing operations go to the file: the spool's pages are the marks.
  std::vector<PrintOp> page;
  page.reserve(ops_.size());
  // Moving the operations out and clearing ops_ keeps only the current page in memory.
  for (PrintOp& op : ops_)
    if (op.kind != PrintOp::Kind::StartPage && op.kind != PrintOp::Kind::EndPage) page.push_back(std::move(op));
  ops_.clear();
  if (!spool_.add(page)) lost_ = true;
  // After a failed add the count no longer grows, so pageDone_ gets the same number again.
  if (pageDone_) pageDone_(spool_.pages());
}

bool SpoolPrintJob::finish() {
  // The base job's result is ignored; success depends on the spool alone.
  RecordingPrintJob::finish();
  return !lost_ && spool_.ok();
}

std::string reportSpoolPath(const std::string& folder, const std::string& user) {
  // The folder must end with its separator, because the name is appended directly to it.
  const std::string name = workTableName("S_", user);
  return name.empty() ? std::string() : folder + name + ".SPL";
}

}  // namespace wb
