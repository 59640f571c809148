// Bullet's memory: every allocation Bullet makes (shapes, bodies, proxies,
// broadphase tree nodes, contact caches, constraint lists) goes through a
// recycling allocator of the engine's, installed at start-up.
//
// Bullet frees and allocates the same few sizes over and over while racing:
// a proxy moving between the broadphase's two trees frees its nodes and
// makes new ones, a racer knocked down puts its ragdoll's limbs into the
// world and takes its body out, a revive builds the body's shapes afresh.
// Freed blocks are kept on a list per size class and handed out again, so
// once a race has met its busiest moment Bullet no longer reaches the heap.
// What does reach the heap comes from operator new, so whatever counts or
// replaces operator new (the allocation checks) sees Bullet's share too.
#pragma once

#include <cstddef>

namespace engine::physics_memory {

/// Installs the allocator into Bullet (done at start-up; calling again does nothing).
void Install();

/// Keeps free blocks of every size class up to `upTo` bytes on hand: about
/// `bytesPerClass` worth of each class, at least `minimum` blocks and at
/// most 256 (six times the bytes for sizes Bullet has asked for before, and a
/// quarter of the blocks made so far of a size it holds many of), so what a world grows mid-race the first time (a
/// first knock-down's constraints and solver rows, the pair cache reaching a new size) finds its block ready even in a
/// fresh process.
void Reserve(size_t upTo, size_t bytesPerClass, size_t minimum);

struct Stats {
  size_t heapBlocks = 0;  // blocks taken from operator new so far
  size_t freeBlocks = 0;  // blocks waiting on the free lists
  size_t liveBlocks = 0;  // blocks Bullet holds now
};
Stats stats();
/// Blocks taken from operator new so far (cheap: once a frame).
size_t heapBlocks();

}  // namespace engine::physics_memory
