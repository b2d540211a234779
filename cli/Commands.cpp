/*
 * Builds the table once, in static storage that outlives the returned span.
 */
#include "cli/Command.h"

std::span<const Command> Commands() {
  static const Command kAll[] = {kRenderCommand, kStoreCommand, kPlayCommand, kProgrammeCommand};
  return kAll;
}
