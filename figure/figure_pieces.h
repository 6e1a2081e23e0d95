// The figure's one optimisation, the trigonometry memo (sequence_memo.h), as
// a switch, so that what it buys can be measured: the program and its tests
// have it; the benchmark (bench/) also builds the figure without it, by
// defining PELIMOR_WITHOUT_MEMO, and then every value is computed where it
// is used. The switch is read at compile time, so the program compiles to
// the code it would have without it.
//
// The figure's functions sit in a namespace named for the build, inline so
// that everyone names them plainly: the figure without its memo can then be
// linked beside the figure with it, as the benchmark does.
#pragma once

#if defined(PELIMOR_WITHOUT_MEMO)
#define PELIMOR_FIGURE_BUILD without_memo
#define PELIMOR_FIGURE_MEMO false
#else
#define PELIMOR_FIGURE_BUILD with_memo
#define PELIMOR_FIGURE_MEMO true
#endif

inline namespace PELIMOR_FIGURE_BUILD {
inline constexpr bool kTrigonometryMemo = PELIMOR_FIGURE_MEMO;
}  // namespace PELIMOR_FIGURE_BUILD

#undef PELIMOR_FIGURE_MEMO
