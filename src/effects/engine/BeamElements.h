// The elements of the beam effects (the sprites of a beam, the glyphs of a column), pooled per instance, and
// the rebase of their clocks.
//
// An instance keeps its live elements in `elements`, newest first, counted by `elementCount`, and its dead
// ones in `freeElements`, which are reused before any new element is made and freed only by the type's
// Release. Every live element runs on a path (a BeamPath: one beam or column) that counts its live elements
// and goes with the last of them. The paths are found through their elements, each once, so that a path
// whose head element has died still goes with the rest.
#pragma once

class BeamElement;
class EffectInstance;

// A pooled element, or a new one when the pool is empty, at the front of the active list; the active count
// grows by one. A pooled element keeps the values it had. Null when none can be made.
BeamElement* AddElement(EffectInstance& instance);

// Takes the element that *link points at (the list head, or the previous element's next) out of the active
// list onto the front of the pool, without its path; the active count and its path's live count fall by one,
// and a path left without live elements is deleted. Returns the element that followed it.
BeamElement* RetireElement(EffectInstance& instance, BeamElement** link);

// Deletes every path the active elements run on, each once, and clears their references to it.
void DeleteElementPaths(EffectInstance& instance);

// Deletes every active element with its path, and every pooled element.
void FreeElements(EffectInstance& instance);

// Moves the effect's clocks back when its clock has passed threshold T: with d = T - 10, the clock, the last
// emission and the birth time of every active element drop by d, and so do the running time and the 80
// division times of every path the active elements run on, each path once.
void RebaseBeamTimes(EffectInstance& instance, float threshold);
