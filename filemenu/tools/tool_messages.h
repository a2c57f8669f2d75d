// Messages of the maintenance tools whose text names a number ("%d").
#pragma once

// Shows message `number` with its first "%d" replaced by value.
void ToolMessageWithNumber(int number, int value);
