// The counted vitality block shared by an object and its weak handles.
#include "nelvo/vitality_informer.h"

namespace nelvo {

VitalityInformer::~VitalityInformer()
{
    if (!m_block)
        return;
    m_block->alive = false;
    release_vitality(m_block);
}

VitalityBlock* VitalityInformer::acquire_vitality() const
{
    if (!m_block) {
        m_block = new VitalityBlock{2, true};
        return m_block;
    }
    ++m_block->count;
    return m_block;
}

void VitalityInformer::release_vitality(VitalityBlock* block)
{
    if (--block->count < 1)
        delete block;
}

} // namespace nelvo
