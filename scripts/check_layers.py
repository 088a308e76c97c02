#!/usr/bin/env python3
# Checks that every engine folder includes only headers of the folders listed before it in
# ENGINE_FOLDERS (the root CMakeLists.txt): one line per include that reaches upward.
# Usage: check_layers.py <source root>
import re,os,sys
root=sys.argv[1]
s=open(os.path.join(root,'CMakeLists.txt')).read()
m=re.search(r'set\(ENGINE_FOLDERS(.*?)\)',s,re.S)
folders=m.group(1).split()
idx={f:i for i,f in enumerate(folders)}
def owner(path):
    best=None
    for f in folders:
        if path==f or path.startswith(f+'/'):
            if best is None or len(f)>len(best): best=f
    return best
bad=[]
for f in folders:
    d=os.path.join(root,f)
    if not os.path.isdir(d): continue
    # A folder's own sub-folders that are not libraries of their own belong to it.
    names=[]
    for sub,dirs,files in os.walk(d):
        rel=os.path.relpath(sub,root)
        if sub!=d and rel in idx: dirs[:]=[]; continue
        dirs[:]=[x for x in dirs if os.path.relpath(os.path.join(sub,x),root) not in idx]
        names+=[os.path.relpath(os.path.join(sub,x),d) for x in files]
    for fn in sorted(names):
        if not fn.endswith(('.cpp','.h')): continue
        p=os.path.join(d,fn)
        for ln,line in enumerate(open(p,errors='replace'),1):
            mm=re.match(r'\s*#\s*include\s+"([^"]+)"',line)
            if not mm: continue
            o=owner(os.path.dirname(mm.group(1)))
            if o is None: continue
            if idx[o]>idx[f]: bad.append(f"{f}/{fn}:{ln}: includes {mm.group(1)} ({o} is above {f})")
print("\n".join(bad)); sys.exit(1 if bad else 0)
