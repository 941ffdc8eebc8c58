// The newer forms of "move from FPSCR" on 32-bit PowerPC, for the user-mode emulator.
//
// The C library's maths functions save and set the rounding mode with mffscrn, mffscrni and
// mffsl whatever the processor: older processors decode them as plain mffs, and the library
// then sets the mode itself. The emulator raises an illegal instruction instead, so the test
// programs carry out those forms as mffs: the target register gets the FPSCR, which stays as it
// is. Anything else still ends the program with SIGILL.

#if defined(__powerpc__) && !defined(__powerpc64__)

#include <ucontext.h>
#include <csignal>
#include <cstdint>
#include <cstring>

namespace {

constexpr uint32_t kPrimaryOpcode = 63;
constexpr uint32_t kMoveFromFpscr = 583;  // the extended opcode of the whole mffs family
constexpr int kProgramCounter = 32;       // PT_NIP among the saved general registers
constexpr uintptr_t kInstructionSize = 4;

void moveFromFpscr(int signal, siginfo_t*, void* context) {
  mcontext_t& machine = *static_cast<ucontext_t*>(context)->uc_mcontext.uc_regs;
  const auto* pc = reinterpret_cast<const uint32_t*>(machine.gregs[kProgramCounter]);
  const uint32_t word = *pc;
  const uint32_t variant = (word >> 16) & 0x1f;  // 0 is mffs itself, which never traps
  if (word >> 26 != kPrimaryOpcode || ((word >> 1) & 0x3ff) != kMoveFromFpscr || variant == 0) {
    std::signal(signal, SIG_DFL);
    return;  // the instruction runs again, and ends the program as it would have
  }
  uint64_t fpscr;
  std::memcpy(&fpscr, &machine.fpregs.fpscr, sizeof fpscr);
  fpscr &= 0xffffffffu;
  std::memcpy(&machine.fpregs.fpregs[(word >> 21) & 0x1f], &fpscr, sizeof fpscr);
  machine.gregs[kProgramCounter] += kInstructionSize;
}

const bool installed = [] {
  struct sigaction action {};
  action.sa_sigaction = moveFromFpscr;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  return sigaction(SIGILL, &action, nullptr) == 0;
}();

}  // namespace

#endif
