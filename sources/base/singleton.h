#pragma once

#include <QCoreApplication>

// The one way to make a process-wide object: Singleton<T>::instance() creates
// it on first use; the application's post routines delete it, in the reverse
// order of creation. A singleton that uses others asks for them in its
// constructor, so it goes before them. T befriends Singleton<T> and keeps its
// constructor private.
template<typename T>
class Singleton
{
public:
    static T* instance()
    {
        if (!s_instance) {
            s_instance = new T();
            qAddPostRoutine(&Singleton::destroy);
        }
        return s_instance;
    }

    // The instance if it exists, without creating it (for destructors at exit).
    static T* existing() { return s_instance; }

private:
    static void destroy()
    {
        T* doomed = s_instance;
        s_instance = nullptr;
        delete doomed;
    }

    static inline T* s_instance = nullptr;
};
