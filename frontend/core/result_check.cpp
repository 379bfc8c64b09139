/*
 * Compares the file navmeld wrote with the merge that was checked beforehand, and undoes a result
 * that differs. keepEarlierResult has to run before navmeld does, as it saves the bytes that stand
 * under the result's name; checkResult runs afterwards and may put them back. Both work on the
 * same CombineRun. differingPart decides which input file the message blames.
 */
#include "result_check.h"

#include <cstring>
#include <vector>

#include "console_core.h"
#include "launcher.h"
#include "waypoint_writer.h"

namespace {

// Keeps the order of the list, so two slots with the same links in another order count as
// different.
std::vector<int16_t> linksOf(const LinkNode* head) {
  std::vector<int16_t> links;
  forEachLink(head, [&](int16_t target) { links.push_back(target); });
  return links;
}

std::vector<int16_t> shifted(std::vector<int16_t> links, int32_t by) {
  // Added as unsigned 16-bit values, so that a negative `by` works by wrapping: 5 moved by -1 is 5
  // + 65535, which is 4 again in 16 bits.
  for (int16_t& target : links) target = int16_t(uint16_t(target) + uint16_t(by));
  return links;
}

// Slot `slot` of `a` is slot slot + by of `b`, its link targets moved by
// the same.
bool sameSlot(const WaypointStore& a, const WaypointStore& b, int32_t slot, int32_t by) {
  // Both slots must exist; sameSlots checks the range in `b` before it comes here.
  const WaypointRecord &x = a.records[slot], &y = b.records[slot + by];
  return x.flags == y.flags && std::memcmp(x.origin, y.origin, sizeof x.origin) == 0 &&
         shifted(linksOf(a.pathHeads[slot]), by) == linksOf(b.pathHeads[slot + by]) &&
         shifted(linksOf(a.wayHeads[slot]), by) == linksOf(b.wayHeads[slot + by]);
}

bool sameSlots(const WaypointStore& a, const WaypointStore& b, int32_t from, int32_t to, int32_t by = 0) {
  // Guards `b` alone; the caller keeps `from` and `to` within `a`. An empty range that lies inside
  // `b` counts as the same.
  if (from + by < 0 || to + by > b.waypointCount) return false;
  for (int32_t slot = from; slot < to; ++slot)
    if (!sameSlot(a, b, slot, by)) return false;
  return true;
}

// Has no range check of its own: differingPart compares the pair counts before each call. The sums
// are unsigned because signed overflow is undefined.
bool samePairs(const WaypointStore& a, const WaypointStore& b, int32_t from, int32_t to, int32_t by = 0) {
  for (int32_t k = from; k < to; ++k)
    if (int32_t(uint32_t(a.pairs[k].first) + uint32_t(by)) != b.pairs[k].first ||
        int32_t(uint32_t(a.pairs[k].second) + uint32_t(by)) != b.pairs[k].second)
      return false;
  return true;
}

}  // namespace

// Needs checked.store to be set. The first file's part is tested first, so the later steps can
// take it as unchanged.
MergePart differingPart(const CheckedMerge& checked, const WaypointStore& written) {
  const WaypointStore& merge = *checked.store;
  const int32_t first = checked.firstCount, firstPairs = checked.firstPairs;
  // navmeld describes the result by its map name, which the first file gives.
  const bool sameDescription = combinedDescription(merge) == written.description;
  if (std::memcmp(merge.mapname, written.mapname, kMapNameSize) != 0 || !sameDescription ||
      !sameSlots(merge, written, 0, first) || written.pairCount < firstPairs ||
      !samePairs(merge, written, 0, firstPairs))
    return MergePart::kFirst;
  // The totals must match too, or slots or pairs added at the end would go unnoticed.
  if (written.waypointCount == merge.waypointCount && sameSlots(merge, written, first, merge.waypointCount) &&
      written.pairCount == merge.pairCount && samePairs(merge, written, firstPairs, merge.pairCount))
    return MergePart::kNone;
  // A first file of another size moves the second's part, intact, by as
  // many slots; it is the first that changed.
  const int32_t by = written.waypointCount - merge.waypointCount;
  // With 10 slots from the first file, 20 in the merge and 23 written, `by` is 3: slots 10 to 19
  // are compared with 13 to 22, their links and pairs moved by 3 as well.
  if (by != 0 && written.pairCount == merge.pairCount &&
      sameSlots(merge, written, first, merge.waypointCount, by) &&
      samePairs(merge, written, firstPairs, merge.pairCount, by))
    return MergePart::kFirst;
  return MergePart::kSecond;
}

bool keepEarlierResult(Launcher& launcher, CombineRun* run, std::string* error) {
  // Cleared first, so that bytes from a previous run can never be put back over this one's result.
  run->earlier.reset();
  run->replaces = launcher.kindOf(run->result) == PathKind::PlainFile;
  // Nothing to save when no plain file stands there. False is returned only when there is one and
  // it cannot be read.
  if (!run->replaces) return true;
  std::string bytes;
  if (!launcher.readFile(run->result, &bytes, error)) return false;
  run->earlier = std::move(bytes);
  return true;
}

ResultVerdict checkResult(Launcher& launcher, const CombineRun& run, const std::string& written) {
  ResultVerdict verdict;
  // Without a checked merge there is nothing to compare with, and the file is not even loaded.
  if (!run.checked.store) return verdict;
  const std::string result = shownName(written);
  std::string error;
  // Filled while loading; later it tells whether the name still leads to the file that was
  // compared.
  FileStamp identity;
  const std::unique_ptr<WaypointStore> store = launcher.loadResult(written, &identity, &error);
  const MergePart part = store ? differingPart(run.checked, *store) : MergePart::kNone;
  if (store && part == MergePart::kNone) return verdict;

  verdict.holdsCheckedMerge = false;
  // Meaningful only when the result was loaded; the branch for an unreadable result uses neither
  // `side` nor `changed`.
  const std::string side = part == MergePart::kFirst ? "Axis" : "Allies";
  const std::string& changed = part == MergePart::kFirst ? run.axis : run.allies;
  const std::string pair = shownName(run.axis) + " + " + shownName(run.allies);
  std::string message;
  if (store) {
    verdict.line = StatusLine("Failed: ").name(shownName(changed)).add(" changed after the check");
    message = "navmeld did not merge the files that were checked, " + pair + ".\n\nThe " + side + " file " + shownName(changed) +
               " no longer holds what Combine checked: navmeld read another file, or the file changed, before it "
               "wrote " + result + ".";
  } else {
    verdict.line = StatusLine("Failed: cannot check ").name(result).add(": ").add(error, Shorten::End);
    message = "navmeld's result of " + pair + " cannot be checked.\n\n" + result +
              " cannot be read back to check it: " + error + ".";
  }

  if (written != run.result) {
    // Only a first file of another map names the result otherwise.
    message += " It was written in place of " + shownName(run.result) + ", which is as it was; " + result +
               " is left as navmeld wrote it.";
  } else if (run.earlier && store && !launcher.isFileOf(written, identity)) {
    // Put back only over what navmeld wrote, never over a file that came
    // to the name since.
    message += " " + result + " is left: it is no longer the file navmeld wrote; the earlier one is not put back "
               "over it.";
  } else if (run.earlier) {
    if (launcher.writeFile(written, *run.earlier, &error))
      message += " The earlier " + result + " is put back.";
    else
      message += " The earlier " + result + " cannot be put back: " + error + "; " + result +
                 " holds what navmeld wrote.";
  } else if (!store) {
    message += " It is left as it is.";
  } else {
    // No file stood here before, so the differing result is removed rather than replaced. The
    // stamp goes along so that a file which took the name since is left in place.
    switch (launcher.removeFile(written, identity, &error)) {
      case Removal::kRemoved:
        message += " " + result + " is removed.";
        break;
      case Removal::kAnotherFile:
        message += " " + result + " is left: it is no longer the file navmeld wrote.";
        break;
      case Removal::kFailed:
        message += " " + result + " cannot be removed: " + error + ".";
        break;
    }
  }
  verdict.message = message;
  return verdict;
}
