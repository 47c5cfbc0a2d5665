/*
 * Opens a terminal device for raw, non-blocking reading with the line settings of a LineMode, and
 * reports line errors. open() first drops any earlier state, then opens, checks that the device is
 * a terminal, takes an exclusive lock, maps the baud rate and builds the termios settings from
 * scratch. Only after those settings are applied does it flush the queues, clear pending errors
 * and take a baseline of the driver's error counters. read() returns what is waiting and records
 * read failures, and takeErrors() adds the counter growth since the last baseline to them. close()
 * releases the descriptor and discards the baseline.
 */
#include "scale/core/posix_serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#if defined(__linux__)
#include <linux/serial.h>
#endif

namespace wb {

namespace {

// Exact lookup only: a rate missing from the table, such as 14400, makes open() fail rather than
// round to a nearby speed.
bool speedFor(long baud, speed_t* out) {
  static const struct {
    long baud;
    speed_t speed;
  } table[] = {
      {50, B50},     {75, B75},       {110, B110},     {134, B134},     {150, B150},       {200, B200},
      {300, B300},   {600, B600},     {1200, B1200},   {1800, B1800},   {2400, B2400},     {4800, B4800},
      {9600, B9600}, {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200},
  };
  for (const auto& e : table) {
    if (e.baud == baud) {
      *out = e.speed;
      return true;
    }
  }
  return false;
}

// The settings that matter to reading, leaving out the character size and
// parity (CSIZE, PARENB, PARODD, CMSPAR), which a pseudo-terminal ignores.
bool sameExceptFormat(const termios& a, const termios& b) {
  // These bits are masked out of c_cflag before comparing, so a line whose character size or
  // parity did not take can still match.
  tcflag_t format = CSIZE | PARENB | PARODD;
#ifdef CMSPAR
  format |= CMSPAR;
#endif
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         (a.c_cflag & ~format) == (b.c_cflag & ~format) && a.c_cc[VMIN] == b.c_cc[VMIN] &&
         a.c_cc[VTIME] == b.c_cc[VTIME] && cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

}  // namespace

PosixSerialPort::~PosixSerialPort() { close(); }

// Builds "device: what", adding the system's text when err is nonzero, and closes, so every failed
// open leaves the port closed.
bool PosixSerialPort::fail(const std::string& device, const std::string& what, int err) {
  error_ = device + ": " + what;
  if (err) error_ += std::string(": ") + std::strerror(err);
  close();
  return false;
}

bool PosixSerialPort::open(const std::string& device, const LineMode& mode) {
  // Closing first releases any earlier descriptor and its lock; clearing the error makes
  // errorText() describe only this open.
  close();
  error_.clear();
  // O_NONBLOCK, together with VMIN and VTIME of 0 below, keeps read() from waiting; O_NOCTTY keeps
  // the device from becoming the controlling terminal.
  fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) return fail(device, "cannot open", errno);
  if (!isatty(fd_)) return fail(device, "not a serial device", 0);
  // LOCK_NB makes a second user fail at once; a held lock is reported without system text.
  if (flock(fd_, LOCK_EX | LOCK_NB) != 0)
    return fail(device, errno == EWOULDBLOCK ? "in use by another program" : "cannot lock",
                errno == EWOULDBLOCK ? 0 : errno);

  speed_t speed;
  if (!speedFor(mode.baud, &speed))
    return fail(device, "baud rate " + std::to_string(mode.baud) + " is not supported", 0);

  termios tio{};
  if (tcgetattr(fd_, &tio) != 0) return fail(device, "cannot read line settings", errno);
  // Clearing the input, output and local flags gives raw input with no echo, line editing or
  // translation; c_cflag starts fresh with CREAD to receive and CLOCAL to ignore modem lines.
  tio.c_iflag = 0;
  tio.c_oflag = 0;
  tio.c_lflag = 0;
  tio.c_cflag = CREAD | CLOCAL;
  switch (mode.dataBits) {
    case 5: tio.c_cflag |= CS5; break;
    case 6: tio.c_cflag |= CS6; break;
    case 7: tio.c_cflag |= CS7; break;
    case 8: tio.c_cflag |= CS8; break;
    default: return fail(device, "data bits must be 5 to 8", 0);
  }
  if (mode.stopBits == 2)
    tio.c_cflag |= CSTOPB;
  else if (mode.stopBits != 1)
    return fail(device, "stop bits must be 1 or 2", 0);
  // Without CMSPAR, 'M' and 'S' reach the default case and fail the open.
  switch (mode.parity) {
    case 'N': break;
    case 'E': tio.c_cflag |= PARENB; break;
    case 'O': tio.c_cflag |= PARENB | PARODD; break;
#ifdef CMSPAR
    // With CMSPAR, PARODD selects a parity bit of 1 (mark), and its absence selects 0 (space).
    case 'M': tio.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case 'S': tio.c_cflag |= PARENB | CMSPAR; break;
#endif
    default: return fail(device, std::string("parity '") + mode.parity + "' is not supported", 0);
  }
  // Input parity checking is enabled only when parity is generated; IGNPAR and PARMRK stay clear,
  // so a failing byte reads as NUL.
  if (tio.c_cflag & PARENB) tio.c_iflag |= INPCK;
  // Both 0: a read returns at once with whatever is queued, possibly nothing.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  cfsetispeed(&tio, speed);
  cfsetospeed(&tio, speed);
  if (tcsetattr(fd_, TCSANOW, &tio) != 0) {
    // A pseudo-terminal keeps only 8 bits without parity; when nothing else
    // was left to change, the C library reports that as EINVAL. Accept the
    // line when everything but the character format took.
    const int err = errno;
    termios now{};
    // The failure is accepted only when it is EINVAL and a fresh read of the settings matches in
    // everything but the character format.
    if (err != EINVAL || tcgetattr(fd_, &now) != 0 || !sameExceptFormat(now, tio))
      return fail(device, "cannot apply line settings", err);
  }
  // Discards input queued before the open and any unsent output.
  tcflush(fd_, TCIOFLUSH);

  // With pending errors cleared and a fresh counter baseline, the first takeErrors() reports only
  // errors after this open.
  pending_ = {};
  snapshotCounters(nullptr);
  return true;
}

std::string PosixSerialPort::read() {
  if (fd_ < 0) return {};
  char buf[kQueueSize];
  for (;;) {
    ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n > 0) return std::string(buf, static_cast<std::size_t>(n));
    // Interrupted by a signal: the read is retried.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      pending_.io = true;
    } else {
      // Nothing waiting, or a line that hung up (which also reads as 0).
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLERR))) pending_.io = true;
    }
    return {};
  }
}

// With `delta`, adds each counter's growth since the last snapshot, e.g. frame0_ 4 and a driver
// count of 7 add 3 framing errors; without it, the call only sets the baseline.
void PosixSerialPort::snapshotCounters(PortErrors* delta) {
#if defined(TIOCGICOUNT)
  serial_icounter_struct c{};
  // Failure clears haveCounters_, so takeErrors() stops asking until the next open succeeds.
  if (fd_ < 0 || ioctl(fd_, TIOCGICOUNT, &c) != 0) {
    haveCounters_ = false;  // a pseudo-terminal has none
    return;
  }
  auto f = static_cast<unsigned>(c.frame), p = static_cast<unsigned>(c.parity),
       o = static_cast<unsigned>(c.overrun + c.buf_overrun), b = static_cast<unsigned>(c.brk);
  // The first snapshot after an open only records the baseline, since haveCounters_ is still
  // false.
  if (delta && haveCounters_) {
    delta->framing += f - frame0_;
    delta->parity += p - parity0_;
    delta->overrun += o - overrun0_;
    delta->breaks += b - brk0_;
  }
  frame0_ = f;
  parity0_ = p;
  overrun0_ = o;
  brk0_ = b;
  haveCounters_ = true;
#else
  (void)delta;
#endif
}

PortErrors PosixSerialPort::takeErrors() {
  // Pending is reset so each read failure is reported once.
  PortErrors e = pending_;
  pending_ = {};
  if (fd_ >= 0 && haveCounters_) snapshotCounters(&e);
  return e;
}

void PosixSerialPort::close() {
  if (fd_ >= 0) {
    ::close(fd_);  // drops the advisory lock too
    fd_ = -1;
  }
  // Clearing the baseline keeps a later open from comparing its counters with this device's.
  haveCounters_ = false;
}

}  // namespace wb
