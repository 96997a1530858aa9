#pragma once

#include <QOpenGLFunctions>

// A texture as the target of the GL calls that follow, for the life of this
// object: a framebuffer of its own around the texture, and the framebuffer
// bound before put back at the end, so that the scene graph's renderer finds
// its own again.
class HxTextureTarget
{
public:
    HxTextureTarget(QOpenGLFunctions *gl, GLuint texture)
        : m_gl(gl)
    {
        m_gl->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_bound);
        m_gl->glGenFramebuffers(1, &m_framebuffer);
        m_gl->glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
        m_gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        m_complete = m_gl->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }
    HxTextureTarget(const HxTextureTarget &) = delete;
    HxTextureTarget &operator=(const HxTextureTarget &) = delete;
    ~HxTextureTarget()
    {
        m_gl->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(m_bound));
        m_gl->glDeleteFramebuffers(1, &m_framebuffer);
    }

    bool isComplete() const { return m_complete; }

private:
    QOpenGLFunctions *m_gl;
    GLint m_bound = 0;
    GLuint m_framebuffer = 0;
    bool m_complete = false;
};
