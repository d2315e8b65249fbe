// trig-long-check: our sine and cosine against MPFR over large sets of
// arguments (whole degrees, the ends of the 32-bit degrees, random doubles),
// and the whole degrees where the host's sin and cos differ from the correctly
// rounded value. Prints the figures; exit status 1 on any mismatch.
#include <algorithm>
#include <bit>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "geometry/trig.h"
#include "tests/trig/mpfr_oracle.h"

namespace {

// Checks SinCos bit for bit against MPFR over the argument sets chosen on the command line, and
// lists where the host library differs. Parallel splits an index range among threads, each of
// which turns its indices into arguments and fills its own Tally through CheckOne. The tallies are
// merged once the threads have joined, and Report prints the total and says whether the set
// passed. The host comparison uses Parallel only to split the work and collects its lines under a
// mutex instead.
struct Tally {
  uint64_t checked = 0;
  uint64_t mismatches = 0;
  uint64_t slowPath = 0;         // results the fast path's rounding test left undecided
  double worstBoundShare = 0.0;  // largest fast-path error over its bound, sampled
  double hardestDistance = 0.5;  // smallest distance of an exact value from a midpoint
  double hardestArgument = 0.0;
  bool hardestIsCosine = false;
  std::vector<std::string> firstMismatches;

  void Merge(const Tally& other) {
    checked += other.checked;
    mismatches += other.mismatches;
    slowPath += other.slowPath;
    if (other.worstBoundShare > worstBoundShare) worstBoundShare = other.worstBoundShare;
    // Distance, argument and function describe one result, so they are replaced together or not at
    // all.
    if (other.hardestDistance < hardestDistance) {
      hardestDistance = other.hardestDistance;
      hardestArgument = other.hardestArgument;
      hardestIsCosine = other.hardestIsCosine;
    }
    for (const std::string& m : other.firstMismatches) {
      // The cap of ten holds for the merged total too. Tallies are merged in thread order, so
      // misses from the lowest index ranges are kept first.
      if (firstMismatches.size() < 10) firstMismatches.push_back(m);
    }
  }
};

// Compares bit patterns, because == would take -0.0 for 0.0 and would never match a NaN with
// itself.
bool SameBits(double a, double b) {
  return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b);
}

// Checks the final results first, then examines the fast path alone. With `sample` set it also
// measures the error and the midpoint distance, which needs 320-bit work for each function.
void CheckOne(double x, Tally& tally, bool sample) {
  double s, c;
  SinCos(x, s, c);
  const double wantS = MpfrSin(x);
  const double wantC = MpfrCos(x);
  ++tally.checked;
  if (!SameBits(s, wantS) || !SameBits(c, wantC)) {
    ++tally.mismatches;
    if (tally.firstMismatches.size() < 10) {
      char line[200];
      std::snprintf(line, sizeof line, "x = %a: sin %a (MPFR %a), cos %a (MPFR %a)", x, s, wantS, c,
                    wantC);
      tally.firstMismatches.push_back(line);
    }
  }
  const trig_detail::FastResult fast = trig_detail::FastSinCos(x);
  // Without a valid fast result there is no pair or bound to examine. Such an argument counts in
  // `checked` but not in `slowPath`.
  if (!fast.valid) return;
  double rounded;
  // Sine and cosine are counted separately, so one argument can add two to `slowPath`.
  if (!trig_detail::RoundsSurely(fast.sinHi, fast.sinLo, fast.sinBound, rounded)) ++tally.slowPath;
  if (!trig_detail::RoundsSurely(fast.cosHi, fast.cosLo, fast.cosBound, rounded)) ++tally.slowPath;
  if (!sample) return;
  for (bool cosine : {false, true}) {
    const double hi = cosine ? fast.cosHi : fast.sinHi;
    const double lo = cosine ? fast.cosLo : fast.sinLo;
    const double bound = cosine ? fast.cosBound : fast.sinBound;
    // A share of 1 would mean the error had reached the bound the rounding test relies on.
    const double share = MpfrAbsError(x, cosine, hi, lo) / bound;
    if (share > tally.worstBoundShare) tally.worstBoundShare = share;
    const double distance = MpfrMidpointDistance(x, cosine);
    if (distance < tally.hardestDistance) {
      tally.hardestDistance = distance;
      tally.hardestArgument = x;
      tally.hardestIsCosine = cosine;
    }
  }
}

// Runs `work(begin, end, tally)` over [0, count) split among the threads.
template <typename Work>
Tally Parallel(uint64_t count, int threads, Work work) {
  // Sized before any thread starts, so elements never move, and each thread writes only its own
  // one without a lock.
  std::vector<Tally> tallies(threads);
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) {
    // Neighbouring ranges share an edge, so no index is lost or done twice: 10 items on 4 threads
    // split at 0, 2, 5, 7 and 10. With fewer items than threads some ranges are empty. The product
    // count * threads must fit in 64 bits.
    const uint64_t begin = count * t / threads;
    const uint64_t end = count * (t + 1) / threads;
    // `t`, `begin` and `end` are copied because they change or end with the loop pass. The rest is
    // captured by reference and outlives the threads, which are joined below.
    pool.emplace_back([&, t, begin, end] { work(begin, end, tallies[t]); });
  }
  for (std::thread& thread : pool) thread.join();
  Tally total;
  for (const Tally& tally : tallies) total.Merge(tally);
  return total;
}

bool Report(const char* what, const Tally& tally) {
  // The percentage is of results, two per argument, hence the factor 50: 10 slow results from 1000
  // arguments give 0.5 %. An empty set prints 0 rather than dividing by zero.
  std::printf("%s: %" PRIu64 " arguments, %" PRIu64 " mismatches, %" PRIu64
              " results by the slow path (%.5f %%), largest fast-path error %.4f of its bound, "
              "hardest: %s(%a) at %.3g ulp from a midpoint\n",
              what, tally.checked, tally.mismatches, tally.slowPath,
              tally.checked ? 50.0 * static_cast<double>(tally.slowPath) / tally.checked : 0.0,
              tally.worstBoundShare, tally.hardestIsCosine ? "cos" : "sin", tally.hardestArgument,
              tally.hardestDistance);
  for (const std::string& m : tally.firstMismatches) std::printf("  %s\n", m.c_str());
  std::fflush(stdout);
  return tally.mismatches == 0;
}

// A double of magnitude below 2^26: half of them with a uniform exponent from
// 2^-30, half uniform in value; random sign.
double RandomArgument(std::mt19937_64& random) {
  const uint64_t bits = random();
  double x;
  if (bits & 1) {
    const int exponent = static_cast<int>((bits >> 1) % 56) - 30;  // 2^-30 .. 2^25
    // 52 random bits fill the fraction field exactly, giving a value in [1, 2) without rounding.
    const double fraction = 1.0 + static_cast<double>(random() >> 12) * 0x1p-52;
    x = std::ldexp(fraction, exponent);
  } else {
    // 53 random bits times 2^-27 stay below 2^26, and each such product is exact.
    x = static_cast<double>(random() >> 11) * 0x1p-27;  // [0, 2^26)
  }
  return (bits & 2) ? -x : x;
}

int Usage() {
  std::fprintf(stderr,
               "Usage: trig-long-check [--degrees N] [--extreme N] [--random N] [--seed S]\n"
               "                       [--threads T] [--host-degrees FROM TO]\n"
               "  --degrees N       every whole degree in -N..N\n"
               "  --extreme N       the N lowest and N highest 32-bit degrees\n"
               "  --random N        N random doubles of magnitude below 2^26\n"
               "  --host-degrees    list the whole degrees in FROM..TO where the host's sin or\n"
               "                    cos is not the correctly rounded value\n");
  return 2;
}

}  // namespace

// Parses all options before any work, then runs each requested set in turn. Returns 0 when all
// pass, 1 on a mismatch and 2 for bad usage.
int main(int argc, char** argv) {
  // Negative counts and the empty range 0..-1 mean "not requested". A count of 0 is a request:
  // --degrees 0 checks the single argument 0.
  int64_t degrees = -1, extreme = -1, randomCount = -1, hostFrom = 0, hostTo = -1;
  uint64_t seed = 20261218;
  int threads = 4;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    // Takes the next argument and advances `i` past it, so the loop does not read it as an option.
    // Fails when there is none or when characters follow the number, as in "12x".
    auto value = [&](int64_t& out) {
      if (i + 1 >= argc) return false;
      char* end = nullptr;
      out = std::strtoll(argv[++i], &end, 10);
      return *end == '\0';
    };
    int64_t v = 0;
    bool ok = true;
    if (option == "--degrees") {
      ok = value(degrees);
    } else if (option == "--extreme") {
      ok = value(extreme);
    } else if (option == "--random") {
      ok = value(randomCount);
    } else if (option == "--seed") {
      ok = value(v);
      seed = static_cast<uint64_t>(v);
    } else if (option == "--threads") {
      // Parallel divides by the thread count, so zero must be refused here.
      ok = value(v) && v > 0 && v <= 64;
      threads = static_cast<int>(v);
    } else if (option == "--host-degrees") {
      ok = value(hostFrom) && value(hostTo);
    } else {
      ok = false;
    }
    if (!ok) return Usage();
  }
  if (degrees < 0 && extreme < 0 && randomCount < 0 && hostTo < hostFrom) return Usage();

  const double factor = ModelDegreeFactor();
  std::printf("degree factor %a\n", factor);
  bool passed = true;
  constexpr uint64_t kSampleEvery = 64;  // the MPFR error measure is the slow part

  if (degrees >= 0) {
    // The index runs from 0 and is shifted by -N: for N = 3 there are 7 arguments, index 0 being
    // -3 and index 6 being 3.
    const Tally tally = Parallel(2 * degrees + 1, threads, [&](uint64_t b, uint64_t e, Tally& t) {
      for (uint64_t i = b; i < e; ++i) {
        CheckOne(StepArgument(static_cast<int64_t>(i) - degrees, factor), t, i % kSampleEvery == 0);
      }
    });
    char what[80];
    std::snprintf(what, sizeof what, "whole degrees -%" PRId64 "..%" PRId64, degrees, degrees);
    // Report comes first in the && so that it still prints after an earlier set has failed.
    passed = Report(what, tally) && passed;
  }
  if (extreme >= 0) {
    const Tally tally = Parallel(2 * extreme, threads, [&](uint64_t b, uint64_t e, Tally& t) {
      for (uint64_t i = b; i < e; ++i) {
        // The first half counts up from the lowest degree, the second down from the highest. For N
        // = 2: -2147483648, -2147483647, 2147483647, 2147483646. The sums are done in 64 bits.
        const int64_t d = i < static_cast<uint64_t>(extreme)
                              ? int64_t{INT32_MIN} + static_cast<int64_t>(i)
                              : int64_t{INT32_MAX} - static_cast<int64_t>(i - extreme);
        CheckOne(StepArgument(d, factor), t, i % kSampleEvery == 0);
      }
    });
    char what[80];
    std::snprintf(what, sizeof what, "the %" PRId64 " lowest and highest 32-bit degrees", extreme);
    passed = Report(what, tally) && passed;
  }
  if (randomCount >= 0) {
    const Tally tally = Parallel(randomCount, threads, [&](uint64_t b, uint64_t e, Tally& t) {
      // Each range seeds its own generator from its start index. A run repeats only with the same
      // seed, count and thread count, since the ranges depend on all but the seed.
      std::mt19937_64 random(seed + b);
      for (uint64_t i = b; i < e; ++i) CheckOne(RandomArgument(random), t, i % kSampleEvery == 0);
    });
    char what[80];
    std::snprintf(what, sizeof what, "random doubles below 2^26 (seed %" PRIu64 ")", seed);
    passed = Report(what, tally) && passed;
  }
  if (hostTo >= hostFrom) {
    // Ours decides, MPFR confirms each difference found.
    std::mutex lock;
    std::vector<std::string> lines;
    uint64_t differences = 0;
    const uint64_t count = static_cast<uint64_t>(hostTo - hostFrom) + 1;
    Parallel(count, threads, [&](uint64_t b, uint64_t e, Tally&) {
      for (uint64_t i = b; i < e; ++i) {
        const int64_t d = hostFrom + static_cast<int64_t>(i);
        const double x = StepArgument(d, factor);
        double s, c;
        SinCos(x, s, c);
        const double hostS = std::sin(x);
        const double hostC = std::cos(x);
        // Agreement ends the work here, so MPFR is called only for the differences.
        if (SameBits(s, hostS) && SameBits(c, hostC)) continue;
        char line[240];
        std::snprintf(line, sizeof line, "%" PRId64 " degrees: x = %a%s%s", d, x,
                      SameBits(s, hostS) ? "" : ", sin", SameBits(c, hostC) ? "" : ", cos");
        std::string text = line;
        if (!SameBits(s, hostS)) {
          std::snprintf(line, sizeof line, "; sin host %a, correct %a%s", hostS, s,
                        SameBits(s, MpfrSin(x)) ? "" : " (MPFR DISAGREES)");
          text += line;
        }
        if (!SameBits(c, hostC)) {
          std::snprintf(line, sizeof line, "; cos host %a, correct %a%s", hostC, c,
                        SameBits(c, MpfrCos(x)) ? "" : " (MPFR DISAGREES)");
          text += line;
        }
        // Guards `differences` and `lines`. The text is built before locking, so threads wait only
        // for the append.
        std::lock_guard<std::mutex> guard(lock);
        ++differences;
        lines.push_back(text);
      }
    });
    std::printf("host sin/cos over the whole degrees %" PRId64 "..%" PRId64 ": %" PRIu64
                " degrees differ from the correctly rounded values\n",
                hostFrom, hostTo, differences);
    // Threads append in no fixed order. Each line begins with its degree, and strtoll stops at the
    // space after it, so this sorts by number.
    std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
      return std::strtoll(a.c_str(), nullptr, 10) < std::strtoll(b.c_str(), nullptr, 10);
    });
    for (const std::string& line : lines) {
      std::printf("  %s\n", line.c_str());
      // A host difference alone is not a failure; only MPFR contradicting our own value is.
      if (line.find("DISAGREES") != std::string::npos) passed = false;
    }
  }
  return passed ? 0 : 1;
}
