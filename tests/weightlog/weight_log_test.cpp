// The weight log: what an append writes and refuses, appends from several
// processes at once, and the chain's check over tampered copies.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "support/faulty_file_system.h"
#include "support/scratch_dir.h"
#include "weightlog/sha256.h"
#include "weightlog/weight_log.h"
#include "weightlog/weight_log_check.h"
#include "weightlog/weight_log_index.h"
#include "weightlog/weight_log_repair.h"

namespace wb {
namespace {

// Reads the whole file as raw bytes; a missing file gives an empty string.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void spill(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// Builds an indicator entry with a fixed date, time, station and user. The raw frame includes
// control bytes and the weight, so each entry's bytes differ by ticket and weight.
WeightEntry scaleWeight(const std::string& ticket, const std::string& direction, const std::string& weight) {
  WeightEntry e;
  e.date = "20261214";
  e.time = "09:15:02";
  e.station = "SCALE-1";
  e.user = "CLERK";
  e.kind = "TRK01";
  e.ticket = ticket;
  e.direction = direction;
  e.weight = weight;
  e.unit = "KG";
  e.source = std::string(kSourceIndicator);
  e.port = "COM1";
  e.frameFormat = "F1";
  e.rawFrame = "\x02+0" + weight + "kg\r\n";
  return e;
}

// Every piece keeps its '\n', so join() on the result gives back the original bytes and lines[k]
// lines up with entry k.
std::vector<std::string> splitLines(const std::string& content) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < content.size()) {
    const std::size_t end = content.find('\n', at);
    lines.push_back(content.substr(at, end - at + 1));
    at = end + 1;
  }
  return lines;
}

// The check of `content` and the entries it read.
std::pair<LogCheck, std::vector<WeightEntry>> checked(const std::string& content) {
  std::vector<WeightEntry> entries;
  // Collects the entries the check reads through its callback; the count it reports must equal how
  // many it passed on.
  LogCheck check = checkWeightLog(content, [&](const WeightEntry& e) { entries.push_back(e); });
  EXPECT_EQ(check.entries, entries.size());
  return {check, entries};
}

std::string join(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l;
  return s;
}

TEST(Sha256, KnownDigests) {
  EXPECT_EQ(sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(WeightLog, EntriesAreNumberedChainedAndReadBackAsWritten) {
  test::ScratchDir dir("wlog");
  const std::string log = dir / "WEIGHT.LOG";
  WeightEntry in = scaleWeight("000001", "IN", "12340");
  // A tab, a '%' and a newline in a field must survive the round trip without adding a line: the
  // file still has three lines.
  in.user = "สมชาย\t%1\n";  // bytes that would break a line come back whole
  WeightEntry out = scaleWeight("000001", "OUT", "4560");
  out.source = std::string(kSourceManual);
  out.port = out.frameFormat = out.rawFrame = "";
  ASSERT_TRUE(appendWeightEntry(log, in).ok());
  ASSERT_TRUE(appendWeightEntry(log, out).ok());
  EXPECT_EQ(in.number, 1u);
  EXPECT_EQ(out.number, 2u);
  // Entry 1 chains from kChainStart and entry 2 from entry 1's hash, both over entryBody.
  EXPECT_EQ(in.hash, chainHash(kChainStart, entryBody(in)));
  EXPECT_EQ(out.hash, chainHash(in.hash, entryBody(out)));

  const std::string content = slurp(log);
  EXPECT_EQ(content.rfind(kWeightLogHeader, 0), 0u);
  EXPECT_EQ(splitLines(content).size(), 3u);
  const auto [check, entries] = checked(content);
  ASSERT_FALSE(check.firstBreak) << check.firstBreak->text();
  ASSERT_EQ(entries.size(), 2u);
  const WeightEntry& back = entries[0];
  EXPECT_EQ(back.user, in.user);
  EXPECT_EQ(back.rawFrame, in.rawFrame);
  EXPECT_EQ(back.weight, "12340");
  EXPECT_EQ(back.direction, "IN");
  EXPECT_FALSE(back.manual());
  EXPECT_TRUE(entries[1].manual());
  EXPECT_EQ(entries[1].rawFrame, "");
}

// A weighing's entries by kind and ticket, in log order: a weigh-in starts
// the weighing afresh, a later weigh-out replaces an earlier one.
TEST(WeightLogIndex, FindsEachWeighingsCurrentEntries) {
  const struct {
    const char* kind;
    const char* ticket;
    const char* direction;
  } log[] = {{"TRK01", "000001", "IN"},  {"TRK02", "000001", "IN"},  {"TRK01", "000001", "OUT"},
             {"TRK01", "000002", "IN"},  {"TRK01", "000002", "OUT"}, {"TRK01", "000002", "OUT"},
             {"TRK01", "000003", "OUT"}, {"TRK01", "000003", "IN"}};
  WeightLogIndex index;
  std::uint64_t number = 0;
  for (const auto& l : log) {
    // Entry n gets weight 1000 + (n − 1) and number n, so entry 6's weight is "1005".
    WeightEntry e = scaleWeight(l.ticket, l.direction, std::to_string(1000 + number));
    e.kind = l.kind;
    e.number = ++number;
    index.see(e);
  }
  const struct {
    const char* kind;
    const char* ticket;
    std::uint64_t in, out;
  } cases[] = {{"TRK01", "000001", 1, 3},
               {"TRK02", "000001", 2, 0},
               {"TRK01", " 000002 ", 4, 6},
               {"TRK01", "000003", 8, 0},
               {"TRK01", "000004", 0, 0}};
  for (const auto& c : cases) {
    const WeighingWeights w = index.find(c.kind, c.ticket);
    EXPECT_EQ(w.in.number, c.in) << c.kind << "-" << c.ticket;
    EXPECT_EQ(w.out.number, c.out) << c.kind << "-" << c.ticket;
  }
  EXPECT_EQ(index.find("TRK01", "000002").out.weight, "1005");
}

// The process's reader follows the log as it grows, leaves a line cut short
// for the next look, and reads a log put in the file's place afresh.
TEST(WeightLogIndex, TheReaderFollowsTheLog) {
  test::ScratchDir dir("wlog");
  const std::string log = dir / "WEIGHT.LOG";
  EXPECT_EQ(loggedWeights(log, "TRK01", "000001").in.number, 0u) << "no log yet";
  WeightEntry in = scaleWeight("000001", "IN", "12340");
  ASSERT_TRUE(appendWeightEntry(log, in).ok());
  EXPECT_EQ(loggedWeights(log, "TRK01", "000001").in.number, 1u);

  WeightEntry out = scaleWeight("000001", "OUT", "4560");
  ASSERT_TRUE(appendWeightEntry(log, out).ok());
  const std::string whole = slurp(log);
  // Cutting the last 10 bytes leaves entry 2 unfinished; the reader must not report it until the
  // line is whole again.
  spill(log, whole.substr(0, whole.size() - 10));
  EXPECT_EQ(loggedWeights(log, "TRK01", "000001").out.number, 0u) << "an append under way";
  spill(log, whole);
  EXPECT_EQ(loggedWeights(log, "TRK01", "000001").out.number, 2u);

  // Another log in its place, of the same length but other entries.
  const std::string other = dir / "OTHER.LOG";
  WeightEntry a = scaleWeight("000007", "IN", "12340"), b = scaleWeight("000007", "OUT", "4560");
  ASSERT_TRUE(appendWeightEntry(other, a).ok());
  ASSERT_TRUE(appendWeightEntry(other, b).ok());
  // The replacement file takes the log's path but holds other tickets, so the reader must read it
  // from the start, not carry on from where it left off.
  std::filesystem::rename(other, log);
  EXPECT_EQ(loggedWeights(log, "TRK01", "000001").in.number, 0u);
  EXPECT_EQ(loggedWeights(log, "TRK01", "000007").out.number, 2u);
}

// Four workstations append at once: every entry is there once, numbered
// without gap or duplicate, in one unbroken chain.
TEST(WeightLog, SeveralProcessesAppendingAtOnce) {
  test::ScratchDir dir("wlog");
  const std::string log = dir / "WEIGHT.LOG";
  constexpr int kProcesses = 4, kEach = 60;
  std::vector<pid_t> pids;
  for (int p = 0; p < kProcesses; ++p) {
    // Each child appends its 60 entries and exits through _exit with 0 or 1, so the child never
    // returns into the test framework.
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int rc = 0;
      for (int i = 0; i < kEach && rc == 0; ++i) {
        // The ticket p × 1000 + i encodes the write order; "% 1000" below recovers i, which is why
        // each station's list must read 0 to 59.
        WeightEntry e = scaleWeight(std::to_string(p * 1000 + i), "IN", std::to_string(1000 + i));
        e.station = "ST" + std::to_string(p);
        if (!appendWeightEntry(log, e).ok()) rc = 1;
      }
      ::_exit(rc);
    }
    pids.push_back(pid);
  }
  for (pid_t pid : pids) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const auto [check, entries] = checked(slurp(log));
  ASSERT_FALSE(check.firstBreak) << check.firstBreak->text();
  ASSERT_EQ(entries.size(), std::size_t{kProcesses * kEach});
  std::map<std::string, std::vector<int>> byStation;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Numbers must run 1, 2, 3 … in file order across all processes, with no gap and no repeat.
    EXPECT_EQ(entries[i].number, i + 1);
    byStation[entries[i].station].push_back(std::stoi(entries[i].ticket) % 1000);
  }
  ASSERT_EQ(byStation.size(), std::size_t{kProcesses});
  for (const auto& [station, tickets] : byStation) {
    std::vector<int> expected(kEach);
    for (int i = 0; i < kEach; ++i) expected[i] = i;
    EXPECT_EQ(tickets, expected) << station;  // each station's entries in the order it wrote them
  }
}

struct Tamper {
  const char* name;
  std::string (*change)(std::vector<std::string> lines);  // lines[0] is the header, lines[k] entry k
  LogBreakKind kind;
  // named is matched against "entry N" in the break's text, and 0 skips that match.
  std::uint64_t named;  // the entry its text names (0: none)
};

// One byte of entry 3's weight: "1002" becomes "1009".
std::string alterWeight(std::vector<std::string> l) {
  // Weights run from 1000 for entry 1, so entry 3 holds 1002; only its digits change.
  l[3].replace(l[3].find("\t1002\t"), 6, "\t1009\t");
  return join(l);
}
std::string removeEntry(std::vector<std::string> l) {
  // Takes out entry 3, so entry 4 follows entry 2 and the check names 4 as missing.
  l.erase(l.begin() + 3);
  return join(l);
}
// A copy of entry 2 put back after entry 4.
std::string insertCopy(std::vector<std::string> l) {
  // Index 5 is just before entry 5, so the copy of entry 2 lands after entry 4 and breaks the
  // order at 2.
  l.insert(l.begin() + 5, l[2]);
  return join(l);
}
std::string swapEntries(std::vector<std::string> l) {
  // Entry 3 now stands where entry 2 was expected, so the break names entry 3.
  std::swap(l[2], l[3]);
  return join(l);
}
// An entry made afresh, numbered 3 and chained to entry 2, put in place of
// the real entry 3: the real entry 4 no longer follows.
std::string forgeEntry(std::vector<std::string> l) {
  // Drops the trailing '\n' before parsing, so that entry 2's hash can be taken.
  auto two = parseEntryLine(std::string_view(l[2]).substr(0, l[2].size() - 1));
  WeightEntry e = scaleWeight("000003", "IN", "999");
  e.number = 3;
  // The forged entry 3 chains correctly from entry 2; the break shows only at entry 4, whose hash
  // was made over the real entry 3.
  e.hash = chainHash(two->hash, entryBody(e));
  l[3] = entryLine(e);
  return join(l);
}
// Taking 20 bytes off the end leaves entry 5 unfinished.
std::string cutTail(std::vector<std::string> l) { return join(l).substr(0, join(l).size() - 20); }
std::string garbleLine(std::vector<std::string> l) {
  l[2] = "2\tnot an entry\n";
  return join(l);
}
std::string dropHeader(std::vector<std::string> l) {
  l.erase(l.begin());
  return join(l);
}

TEST(WeightLogCheck, NamesTheFirstEntryThatBreaksTheChain) {
  test::ScratchDir dir("wlog");
  const std::string log = dir / "WEIGHT.LOG";
  for (int i = 1; i <= 5; ++i) {
    WeightEntry e = scaleWeight("00000" + std::to_string(i), "IN", std::to_string(1000 + i - 1));
    ASSERT_TRUE(appendWeightEntry(log, e).ok());
  }
  const std::vector<std::string> lines = splitLines(slurp(log));
  ASSERT_EQ(lines.size(), 6u);
  ASSERT_FALSE(checkWeightLog(join(lines)).firstBreak);

  const Tamper cases[] = {
      {"altered weight", alterWeight, LogBreakKind::Altered, 3},
      {"removed entry", removeEntry, LogBreakKind::Missing, 4},
      {"inserted copy", insertCopy, LogBreakKind::OutOfOrder, 2},
      {"swapped entries", swapEntries, LogBreakKind::OutOfOrder, 3},
      {"forged entry", forgeEntry, LogBreakKind::Altered, 4},
      {"append cut short", cutTail, LogBreakKind::DamagedTail, 5},
      {"garbled line", garbleLine, LogBreakKind::Damaged, 2},
      {"no header", dropHeader, LogBreakKind::NotALog, 0},
  };
  for (const Tamper& t : cases) {
    SCOPED_TRACE(t.name);
    const LogCheck check = checkWeightLog(t.change(lines));
    ASSERT_TRUE(check.firstBreak);
    EXPECT_EQ(check.firstBreak->kind, t.kind);
    if (t.named) {
      EXPECT_NE(check.firstBreak->text().find("entry " + std::to_string(t.named)), std::string::npos)
          << check.firstBreak->text();
    }
    // Every break stops the count before all five entries.
    EXPECT_LT(check.entries, 5u);
  }
}

// An append meets a log it must not extend: it refuses and changes nothing.
TEST(WeightLog, RefusesToExtendADamagedOrForeignFile) {
  test::ScratchDir dir("wlog");
  const std::string log = dir / "WEIGHT.LOG";
  WeightEntry e = scaleWeight("000001", "IN", "1000");
  ASSERT_TRUE(appendWeightEntry(log, e).ok());
  const std::string whole = slurp(log);

  // Cut and garbled ends are DamagedTail. Other content without the header, including a two-byte
  // fragment, is NotALog. In each case the file is left unchanged byte for byte.
  const std::pair<std::string, AppendFailure> cases[] = {
      {whole.substr(0, whole.size() - 10), AppendFailure::DamagedTail},
      {whole + "2\tgarbage\n", AppendFailure::DamagedTail},
      {"NAME,WEIGHT\nX,1\n", AppendFailure::NotALog},
      {"WB", AppendFailure::NotALog},
  };
  for (const auto& [content, failure] : cases) {
    spill(log, content);
    WeightEntry next = scaleWeight("000002", "OUT", "500");
    const AppendOutcome r = appendWeightEntry(log, next);
    EXPECT_EQ(r.failure, failure) << describe(r);
    EXPECT_EQ(slurp(log), content);
  }
}

// A write that fails takes its bytes back: the log stays whole and the
// next append continues the chain. A process that dies in the middle of
// its write leaves a cut tail, which the next append refuses and the check
// names.
TEST(WeightLog, AFailedWriteLeavesTheLogWholeAndADeathLeavesItsMark) {
  using Fault = test::FaultyFileSystem::Fault;
  test::ScratchDir dir("wlog");
  const std::string log = dir / "WEIGHT.LOG";
  WeightEntry first = scaleWeight("000001", "IN", "1000");
  ASSERT_TRUE(appendWeightEntry(log, first).ok());
  const std::string before = slurp(log);
  // Both faults must fire on the append and leave the log exactly as it was, so the next append
  // still gets number 2.
  for (Fault fault : {Fault::FailWrite, Fault::DiskFull}) {
    test::FaultyFileSystem faulty(fault, 1);
    {
      ScopedFileSystem installed(faulty);
      WeightEntry e = scaleWeight("000002", "OUT", "500");
      EXPECT_EQ(appendWeightEntry(log, e).failure, AppendFailure::Write);
    }
    EXPECT_TRUE(faulty.fired());
    EXPECT_EQ(slurp(log), before);
  }
  WeightEntry second = scaleWeight("000002", "OUT", "500");
  ASSERT_TRUE(appendWeightEntry(log, second).ok());
  EXPECT_EQ(second.number, 2u);
  EXPECT_FALSE(checkWeightLog(slurp(log)).firstBreak);

  const std::string whole = slurp(log);
  // A short write leaves part of entry 3 behind: the file grows past `whole` but keeps it as its
  // prefix.
  test::FaultyFileSystem dying(Fault::ShortWrite, 1);
  {
    ScopedFileSystem installed(dying);
    WeightEntry e = scaleWeight("000003", "IN", "700");
    EXPECT_FALSE(appendWeightEntry(log, e).ok());
  }
  const std::string cut = slurp(log);
  ASSERT_GT(cut.size(), whole.size());
  ASSERT_EQ(cut.rfind(whole, 0), 0u);
  WeightEntry after = scaleWeight("000004", "IN", "800");
  EXPECT_EQ(appendWeightEntry(log, after).failure, AppendFailure::DamagedTail);
  EXPECT_EQ(slurp(log), cut);
  const LogCheck check = checkWeightLog(cut);
  ASSERT_TRUE(check.firstBreak);
  EXPECT_EQ(check.firstBreak->kind, LogBreakKind::DamagedTail);
  // The check expected entry 3, found it cut short, and counts the two whole entries before it.
  EXPECT_EQ(check.firstBreak->expected, 3u);
  EXPECT_EQ(check.entries, 2u);
}

// The repair keeps every whole entry and sets the torn end aside, byte for
// byte; the next append continues the chain. A break before the last line
// is not the repair's to mend and changes nothing.
TEST(WeightLogRepair, SetsATornEndAsideAndLeavesOtherBreaksAlone) {
  test::ScratchDir dir("wlog");
  const std::string log = dir / "WEIGHT.LOG";
  for (int i = 1; i <= 3; ++i) {
    WeightEntry e = scaleWeight("00000" + std::to_string(i), "IN", std::to_string(1000 + i - 1));
    ASSERT_TRUE(appendWeightEntry(log, e).ok());
  }
  const std::string whole = slurp(log);
  const std::vector<std::string> lines = splitLines(whole);
  const std::string header(kWeightLogHeader);
  const struct {
    const char* name;
    std::string content;
    TailRepairResult result;
    std::string kept;  // the log afterwards
  } cases[] = {
      {"intact", whole, TailRepairResult::Intact, whole},
      {"last entry cut short", whole + lines[3].substr(0, 30), TailRepairResult::Repaired, whole},
      {"zeros after a power cut", whole + std::string(40, '\0'), TailRepairResult::Repaired, whole},
      {"last line garbled", whole + "4\tgarbage\n", TailRepairResult::Repaired, whole},
      {"first append cut short", header + lines[1].substr(0, 12), TailRepairResult::Repaired, header},
      {"header cut short", header.substr(0, 7), TailRepairResult::Repaired, ""},
      {"altered entry before the end", alterWeight(lines) + "4\t20", TailRepairResult::NotAtTheEnd, ""},
      {"garbled line before the end", garbleLine(lines), TailRepairResult::NotAtTheEnd, ""},
      {"not a log", "NAME,WEIGHT\nX,1", TailRepairResult::NotAtTheEnd, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    spill(log, c.content);
    // Removes files from earlier cases, so each repair sets its tail aside as .torn-1.
    for (const auto& f : std::filesystem::directory_iterator(dir.path()))
      if (f.path().filename() != "WEIGHT.LOG") std::filesystem::remove(f.path());
    const TailRepair r = repairWeightLogTail(log);
    EXPECT_EQ(r.result, c.result);
    if (c.result != TailRepairResult::Repaired) {
      EXPECT_EQ(slurp(log), c.content);
      EXPECT_EQ(r.aside, "");
      EXPECT_EQ(r.otherBreak.has_value(), c.result == TailRepairResult::NotAtTheEnd);
      continue;
    }
    // The log keeps exactly the whole entries and the aside file holds the rest. The next append
    // is numbered one past the entries kept and checks clean.
    EXPECT_EQ(slurp(log), c.kept);
    EXPECT_EQ(r.aside, log + ".torn-1");
    EXPECT_EQ(slurp(r.aside), c.content.substr(c.kept.size()));
    EXPECT_EQ(r.asideBytes, c.content.size() - c.kept.size());
    EXPECT_FALSE(checkWeightLog(slurp(log)).firstBreak);
    WeightEntry next = scaleWeight("000009", "OUT", "500");
    ASSERT_TRUE(appendWeightEntry(log, next).ok());
    EXPECT_EQ(next.number, r.entries + 1);
    EXPECT_FALSE(checkWeightLog(slurp(log)).firstBreak);
  }

  // A second repair keeps the first one's file.
  spill(log, whole + "4\t2026");
  ASSERT_EQ(repairWeightLogTail(log).result, TailRepairResult::Repaired);
  spill(log, whole + "4\t2027");
  // .torn-1 was not removed, so the second repair writes .torn-2 and leaves the first file's bytes
  // as they were.
  const TailRepair again = repairWeightLogTail(log);
  EXPECT_EQ(again.aside, log + ".torn-2");
  EXPECT_EQ(slurp(log + ".torn-1"), "4\t2026");
  EXPECT_EQ(repairWeightLogTail(dir / "NONE.LOG").result, TailRepairResult::NoLog);
}

// One append is one write and one data sync.
TEST(WeightLog, OneAppendCostsOneSync) {
  test::ScratchDir dir("wlog");
  const std::string log = dir / "WEIGHT.LOG";
  WeightEntry first = scaleWeight("000001", "IN", "1000");
  ASSERT_TRUE(appendWeightEntry(log, first).ok());
  // A counting FaultyFileSystem with no fault lets the append through and counts its writes and
  // syncs.
  test::FaultyFileSystem counting;
  ScopedFileSystem installed(counting);
  WeightEntry e = scaleWeight("000001", "OUT", "500");
  ASSERT_TRUE(appendWeightEntry(log, e).ok());
  EXPECT_EQ(counting.syncs(), 1);
  EXPECT_EQ(counting.writes(), 1);
}

}  // namespace
}  // namespace wb
