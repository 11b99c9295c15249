# Writes the rows of tests/ac/defect_chain_cases.inc (after its comment head): the exact
# small-signal response of multilevel defect chains at one node, in rational arithmetic.
# Usage: python3 defect_chain_cases.py rows.inc
from fractions import Fraction as F
import math, random

class C:
    def __init__(s, re, im=F(0)): s.re=F(re); s.im=F(im)
    def __add__(a,b): b=b if isinstance(b,C) else C(b); return C(a.re+b.re,a.im+b.im)
    __radd__=__add__
    def __sub__(a,b): b=b if isinstance(b,C) else C(b); return C(a.re-b.re,a.im-b.im)
    def __rsub__(a,b): return C(b)-a
    def __mul__(a,b): b=b if isinstance(b,C) else C(b); return C(a.re*b.re-a.im*b.im,a.re*b.im+a.im*b.re)
    __rmul__=__mul__
    def __truediv__(a,b):
        b=b if isinstance(b,C) else C(b); m=b.re*b.re+b.im*b.im
        return C((a.re*b.re+a.im*b.im)/m,(a.im*b.re-a.re*b.im)/m)
    def iszero(s): return s.re==0 and s.im==0

def solve(M,rhs):
    n=len(M); M=[row[:] for row in M]; rhs=rhs[:]
    for j in range(n):
        p=next(i for i in range(j,n) if not M[i][j].iszero())
        M[j],M[p]=M[p],M[j]; rhs[j],rhs[p]=rhs[p],rhs[j]
        for i in range(j+1,n):
            f=M[i][j]/M[j][j]
            for k in range(j,n): M[i][k]=M[i][k]-f*M[j][k]
            rhs[i]=rhs[i]-f*rhs[j]
    x=[None]*n
    for i in range(n-1,-1,-1):
        s=rhs[i]
        for k in range(i+1,n): s=s-M[i][k]*x[k]
        x[i]=s/M[i][i]
    return x

def case(N, lev, n, p, U, V, ni2, phi, omega, Nt, q0, box):
    w=F(omega)
    n=F(n);p=F(p)
    al=[F(l['cn'])*n+F(l['ep'])+F(l['gp']) for l in lev]
    be=[F(l['cp'])*p+F(l['en'])+F(l['gn']) for l in lev]
    phi=[F(x) for x in phi]
    Ns=[]; Bs=[]; As=[]
    for c in range(3):
        dal=[F(l['cn'])*n if c in (0,1) else F(0) for l in lev]
        dbe=[-F(l['cp'])*p if c in (0,2) else F(0) for l in lev]
        src=[dal[k]*phi[k]-dbe[k]*phi[k+1] for k in range(N)]
        M=[[C(0) for _ in range(N+1)] for _ in range(N+1)]
        rhs=[C(0) for _ in range(N+1)]
        for k in range(N+1):
            M[k][k]=M[k][k]+C(0,w)
            if k>0:
                M[k][k]=M[k][k]+be[k-1]; M[k][k-1]=M[k][k-1]-al[k-1]; rhs[k]=rhs[k]+src[k-1]
            if k<N:
                M[k][k]=M[k][k]+al[k]; M[k][k+1]=M[k][k+1]-be[k]; rhs[k]=rhs[k]-src[k]
        M[N]=[C(1) for _ in range(N+1)]; rhs[N]=C(0)
        x=solve(M,rhs)
        Ns.append(x)
        # net electron and hole capture, their definitions
        B=C(0);A=C(0)
        for k in range(N):
            l=lev[k]
            B=B+dal[k]*phi[k]+F(l['cn'])*n*x[k]-(F(l['en'])+F(l['gn']))*x[k+1]
            A=A+dbe[k]*phi[k+1]+F(l['cp'])*p*x[k+1]-(F(l['ep'])+F(l['gp']))*x[k]
        Bs.append(B);As.append(A)
    blk=[[None]*3 for _ in range(3)]
    for c in range(3):
        Q=C(0)
        for k in range(N+1): Q=Q+F(q0-k)*Ns[c][k]
        blk[0][c]=F(Nt)*Q
        blk[1][c]=(-F(box)*F(Nt))*Bs[c]
        blk[2][c]=(-F(box)*F(Nt))*As[c]
    return blk, Ns

def steady(N, lev, n, p):
    al=[l['cn']*n+l['ep']+l['gp'] for l in lev]
    be=[l['cp']*p+l['en']+l['gn'] for l in lev]
    w=[F(1)]
    for k in range(N): w.append(w[-1]*F(al[k])/F(be[k]))
    s=sum(w)
    return [float(x/s) for x in w]

random.seed(7)
out=[]
ni2=1.0
for N in (2,3,4):
    for deg in (0,1):
        for inj,(U,V,E) in enumerate([(3.0e-4,2.0e3,1.0e-2),(4.0e5,5.0e5,1.5)]):
            lev=[]
            for k in range(N):
                cn=float('%.3g'%(10**random.uniform(-1,1)))
                cp=float('%.3g'%(10**random.uniform(-1,1)))
                n1=float('%.3g'%(10**random.uniform(-3,3)))
                p1=ni2/n1
                g=2.0 if deg else 1.0
                en=cn*n1*g; ep=cp*p1/g
                gn=gp=0.0
                if deg: gn=float('%.3g'%(10**random.uniform(-3,-1))); gp=float('%.3g'%(10**random.uniform(-3,-1)))
                lev.append(dict(cn=cn,cp=cp,en=en,ep=ep,gn=gn,gp=gp))
            n=E*U; p=V/E
            phi=steady(N,lev,n,p)
            bmin=min(l['cp']*p+l['en']+l['gn'] for l in lev)
            for r in (1e-6,1.0,1e4,1e8,1e12):
                omega=r*bmin
                q0=[-1,0,1][N-2]
                blk,Ns=case(N,lev,n,p,U,V,ni2,phi,omega,2.5,q0,0.01)
                out.append((N,deg,lev,n,p,U,V,phi,omega,q0,blk))
def d(x): return repr(float(x))
import sys
with open(sys.argv[1],'w') as f:
    for (N,deg,lev,n,p,U,V,phi,omega,q0,blk) in out:
        levs=', '.join('{%s}'%', '.join(d(l[k]) for k in ('cn','cp','en','ep','gn','gp')) for l in lev)
        phis=', '.join(d(x) for x in phi)
        bl=', '.join('{%s, %s}'%(d(blk[r][c].re),d(blk[r][c].im)) for r in range(3) for c in range(3))
        f.write('    {%d, %d, %s, %s, %s, %s, %s, %d, {%s}, {%s}, {%s}},\n'%(N,deg,d(n),d(p),d(U),d(V),d(omega),q0,levs,phis,bl))
