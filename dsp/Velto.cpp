#include "Velto.h"
namespace brindle
{
void Velto::prepare (double) {}
void Velto::process (float*, float*, int) {}
}
